// Copies of a project that a run may use without touching the original (the
// preview evaluates such a copy on its own thread), and of one formula (the
// window's undo history keeps them).
#pragma once

#include <memory>

#include "model/project.h"

// Every formula with every stored field, its number and m_dValue; no open
// input file and a clear error state.
CProject CopyProject(const CProject& project);

// A copy of one formula with every stored field and m_dValue; no open input
// file.
std::unique_ptr<CFormula> CopyFormula(const CFormula& formula);
// Puts the stored fields of from (those a project file holds, the number and
// the integer settings included) into to; to keeps its m_dValue and input
// file.
void CopyStoredFields(const CFormula& from, CFormula& to);
// Whether two formulae hold the same stored fields.
bool HaveSameStoredFields(const CFormula& a, const CFormula& b);
