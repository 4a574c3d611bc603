// A document that knows a view: the arrow points up.
#include "ui/views/formula_panel.h"
