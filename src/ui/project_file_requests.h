// The file dialogs of Load and Save for the two kinds of project file, and
// which dropped files are projects. The kind of a file is its name's
// (ProjectFileKindOf): the save dialog preselects the kind of the project's
// own file and appends the extension of the entry chosen.
#pragma once

#include <string>

#include "ui/platform/file_dialogs.h"

// Load: both kinds under one entry, then every file.
CFileDialogRequest ProjectLoadRequest(std::string strInitialDir);
// Save: each kind as an entry of its own, the kind of strCurrentPath (a .svx
// when it is empty) preselected, then every file.
CFileDialogRequest ProjectSaveRequest(std::string strInitialDir, const std::string& strCurrentPath);

// Whether a dropped file is loaded as a project: a .svx (in any letter case)
// or a text project.
bool IsProjectFileName(const std::string& strPath);
