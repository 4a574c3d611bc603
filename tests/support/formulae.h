// Formulae and projects for the tests: building them from stated fields,
// comparing them, and long formula texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/formula.h"
#include "model/project.h"
#include "model/project_settings.h"

// Appends an expression formula with the project's next number. The defaults
// are those of a new formula: a word, least significant byte first, included.
CFormula& AddExpression(CProject& project, std::string strName, std::string strExpression,
                        std::int32_t nDataSize = kDataSizeWord,
                        std::int32_t nByteOrder = kByteOrderLeastSignificantFirst,
                        bool bIncluded = true);
// Appends a file-input formula reading strPath, with the same defaults.
CFormula& AddFileInput(CProject& project, std::string strName, std::string strPath,
                       std::int32_t nDataSize = kDataSizeWord,
                       std::int32_t nByteOrder = kByteOrderLeastSignificantFirst,
                       bool bIncluded = true);

// The settings of a run in format nFormat writing strOutput, X from strStart
// up to strEnd in steps of strStep.
CProjectSettings MakeSettings(int nFormat, const std::string& strOutput,
                              const std::string& strStart, const std::string& strEnd,
                              const std::string& strStep = "1", bool bOverwrite = true);

// The formula numbers in list order.
std::vector<std::uint32_t> Numbers(const CProject& project);

// Fails the current test for each stored field in which actual differs from
// expected, and when actual has an input file open.
void ExpectSameFormula(const CFormula& actual, const CFormula& expected);

// A project of three formulae with long comments, about 10 KB saved: three
// archive buffers' worth of writes, for saves that fail or die part-way.
CProject LargeProject();

// Adds to project one formula for every combination of the integer
// settings' choices, with each width of bitWidths.
void AddEveryIntegerChoice(CProject& project, const std::vector<std::int32_t>& bitWidths);

// A chain of n calls +(1, +(1, ... +(1, innermost) ...)).
std::string NestedSums(int n, std::string_view innermost = "0");
