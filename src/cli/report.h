// What serivox-gen prints besides tables: the boxes the window would show,
// and the listing of a project.
#pragma once

#include <string>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// A box as text: the caption on one line and the text below. Information
// (the import of an older file) is marked as a note, since it does not stop
// anything.
std::string FormatNotice(const CNotice& notice);
// Writes FormatNotice to standard error.
void PrintNotice(const CNotice& notice);

// --list: one line per formula (number, name, type, inclusion, size, order,
// expression), then one line per setting.
std::string FormatProjectListing(const CProject& project, const CProjectSettings& settings);
