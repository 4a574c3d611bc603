// The settings and the saving of the projects of the end-to-end tests, which
// build their formulae with support/formulae.h.
#pragma once

#include <filesystem>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"

CProjectSettings MakeSettings(int nFormat, const std::string& strOutput,
                              const std::string& strStart, const std::string& strEnd,
                              const std::string& strStep = "1", bool bOverwrite = true);

// Saves and fails the current test when the save does not succeed.
void SaveProject(const std::filesystem::path& path, const CProject& project,
                 const CProjectSettings& settings);
