#include "generate/generation_run.h"
