// The names of the files a run opens, checked before anything is opened. A
// NUL byte ends a name for the system, so a name holding one would open
// another file than the one it names (only a crafted project file can hold
// one: the window's fields and the command line cannot).
#pragma once

#include <optional>
#include <string>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// The "File Error..." box for the first name that cannot be used: the output
// file's (when the format writes one) or an input file's. None when every
// name is fit.
std::optional<CNotice> CheckFileNames(const CProject& project, const CProjectSettings& settings);

// The same box for one output file's name (a C header's, say); none when the
// name is fit.
std::optional<CNotice> CheckOutputFileName(const std::string& strPath);
