// The saving of the projects of the end-to-end tests, which build their
// formulae and settings with support/formulae.h.
#pragma once

#include <filesystem>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"

// Saves and fails the current test when the save does not succeed.
void SaveProject(const std::filesystem::path& path, const CProject& project,
                 const CProjectSettings& settings);
