// A copy of a project that a run may use without touching the original: the
// preview evaluates such a copy on its own thread.
#pragma once

#include "model/project.h"

// Every formula with every stored field, its number and m_dValue; no open
// input file and a clear error state.
CProject CopyProject(const CProject& project);
