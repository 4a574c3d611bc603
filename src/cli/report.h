// What serivox-gen prints besides tables: the boxes the window would show,
// and the listing of a project.
#pragma once

#include <string>
#include <vector>

#include "generate/formula_check.h"
#include "generate/value_fit.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// A box as text: the caption on one line and the text below. Information
// (the import of an older file) is marked as a note, since it does not stop
// anything. Lines too long to read (an echoed formula text) are shortened.
std::string FormatNotice(const CNotice& notice);
// Writes FormatNotice to standard error.
void PrintNotice(const CNotice& notice);

// --list: one line per formula (number, name, type, inclusion, size, order,
// expression), then one line per setting.
std::string FormatProjectListing(const CProject& project, const CProjectSettings& settings);

// --check: a tab-separated table with a header line and one line per
// included formula: name, size, the computed and the written minimum and
// maximum, the number of values that do not fit and the first X of one ("-"
// when every value fits).
std::string FormatFitCheck(const CFitCheck& check);

// --check after a formula failed: for each failure its formula's name, the X
// and the message on one line, then the formula's text and a caret line
// under the part that fails:
//   Formula_1: fails at X = 0: Reference to ... formula: %pi 128
//     *(127, sin(*(%x, /(%pi 128))))
//                        ^~~~~~
std::string FormatFormulaFailures(const CProject& project,
                                  const std::vector<CEvaluationFailure>& failures);
