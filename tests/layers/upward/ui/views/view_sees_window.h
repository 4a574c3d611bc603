// A view that knows the window: the arrow points up.
#include "ui/main_dialog.h"
