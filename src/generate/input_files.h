// File-input formulae: one item per X, read strictly forward from each
// formula's own descriptor, through a read-ahead buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/formula.h"
#include "model/notice.h"
#include "model/project.h"

// Opens the input file of every file-input formula in list order, included
// or not; on the first failure reports through the project's error state and
// opens no further file. Opens nothing when the error flag is already set.
void OpenInputFiles(CProject& project);
// The formula's next item as an unsigned number; 0 past the end of the file.
double ReadInputValue(CFormula& formula);
// Closes every open input file and sets m_nInputFile back to 0.
void CloseInputFiles(CProject& project);

// "Use Size": the question to ask for a formula, by its data size code.
CNotice BuildUseSizeQuestion(const CFormula& formula);

// "Use Size": the number of whole items in the formula's input file, or the
// box to show when the file cannot be opened.
struct CUseSizeResult {
    std::optional<std::int32_t> nItemCount;
    std::optional<CNotice> error;
};
CUseSizeResult MeasureInputFile(const CFormula& formula);
