// What serivox-gen prints besides tables: the boxes the window would show,
// and the listing of a project.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generate/formula_check.h"
#include "generate/value_fit.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// Text for the descriptor nFd: on a terminal every control character of it
// shown as an escape (EscapeControlCharacters, line feeds and tabs kept),
// so that what a project holds cannot act on the terminal; to a pipe or a
// file the bytes as they are.
std::string ShownAt(int nFd, std::string_view text);
// Writes text to standard error as ShownAt shows it.
void WriteStandardError(std::string_view text);

// A box as text: the caption on one line and the text below. Information
// (the import of an older file) is marked as a note, since it does not stop
// anything. Lines too long to read (an echoed formula text) are shortened.
std::string FormatNotice(const CNotice& notice);
// Writes FormatNotice to standard error.
void PrintNotice(const CNotice& notice);

// --list: one line per formula (number, name, type, inclusion, size, order,
// expression or input file), followed, for a formula whose integers are not
// the defaults, by one of them ("integers", number, signed or unsigned, the
// width as "12 bits" or "all bits", the overflow and the rounding by their
// keys), then one line per setting, fields separated by tabs. Every field shows what it holds wherever the listing goes: each
// control character (tabs and line feeds too) as an escape, so that no
// field can fake another or a line; a path (the output file, an input
// file) with a blank or a quote, or none at all, in double quotes, with
// its quotes and backslashes escaped. The last line, "range", gives the
// range as the run reads its texts: START:END:STEP in plain integers.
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
// In the text's line a control character is a blank, or with bEscape (for a
// terminal) its escape, the carets standing under all of it.
std::string FormatFormulaFailures(const CProject& project,
                                  const std::vector<CEvaluationFailure>& failures,
                                  bool bEscape = false);
