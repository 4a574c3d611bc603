#include "expr/evaluator.h"
