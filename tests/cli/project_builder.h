// Small projects for the end-to-end tests, saved with the project file
// writer the window uses.
#pragma once

#include <filesystem>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"

enum : std::int32_t { kByte = 0, kWord = 1, kDword = 2 };
enum : std::int32_t { kMsbFirst = 0, kLsbFirst = 1 };

// Appends an expression formula with the next number.
CFormula& AddExpression(CProject& project, const std::string& strName, const std::string& strText,
                        std::int32_t nDataSize = kWord, std::int32_t nByteOrder = kLsbFirst,
                        bool bIncluded = true);
// Appends a file-input formula reading strPath.
CFormula& AddFileInput(CProject& project, const std::string& strName, const std::string& strPath,
                       std::int32_t nDataSize = kByte, std::int32_t nByteOrder = kMsbFirst,
                       bool bIncluded = false);

CProjectSettings MakeSettings(int nFormat, const std::string& strOutput,
                              const std::string& strStart, const std::string& strEnd,
                              const std::string& strStep = "1", bool bOverwrite = true);

// Saves and fails the current test when the save does not succeed.
void SaveProject(const std::filesystem::path& path, const CProject& project,
                 const CProjectSettings& settings);
