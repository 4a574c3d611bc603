// Loading and saving whole project files. A load builds a complete new
// project or fails; it never touches the open project. A save replaces the
// target only when every byte has been written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// The download page named by the warning about a file of a later version.
inline constexpr const char* kSerivoxDownloadAddress = "https://serivox.example.org/download";

struct CLoadResult {
    enum class Status {
        Loaded,      // project and settings hold what the file holds
        OpenFailed,  // the file could not be opened
        Refused,     // a version this program does not read; notices say why
        Damaged,     // the file could not be read; error says where
    };
    Status status = Status::Damaged;
    std::optional<CProject> project;  // set only when Loaded
    CProjectSettings settings;        // meaningful only when Loaded
    std::vector<CNotice> notices;     // to show in this order, whatever the status
    // To show after the notices when OpenFailed or Damaged ("File Error...").
    // Unset when Refused: the version notices are the whole explanation.
    std::optional<CNotice> error;
    // OpenFailed: the system's error number (errno) of the failed open.
    int nOpenErrno = 0;
    // Loaded from a version-1.0 file. Saving writes the current version,
    // which that version cannot read, so the file is not saved over unasked.
    bool bImported = false;
};

// The two kinds of project file: the binary .svx, and the text project
// NAME.serivox.toml (text_project.h). Each holds all that the other holds.
enum class EProjectFileKind { Binary, Text };

// The kind of a file by its name: a name ending in .serivox.toml or .toml is
// a text project, any other a binary one.
EProjectFileKind ProjectFileKindOf(const std::string& strPath);

// Reads the file at strPath, of the kind its name tells (or of the kind
// given). Loaded gives a project that is never empty: a file with no formula
// gives the start-up formula with the file's settings. A text project is read
// whole before anything is taken from it; one larger than 64 MiB is refused.
// A text project that cannot be read is Damaged, its error naming the place
// as PATH:LINE:COLUMN.
CLoadResult LoadProjectFile(const std::string& strPath);
CLoadResult LoadProjectFile(const std::string& strPath, EProjectFileKind kind);
// The same reading over bytes in memory; strPath only names them in messages.
CLoadResult LoadProjectBytes(std::span<const std::uint8_t> bytes, const std::string& strPath);

struct CSaveResult {
    bool bSaved = false;
    std::optional<CNotice> error;  // when not saved: the box to show
};

// Writes a temporary file beside strPath and renames it over strPath once
// every byte is written and flushed; on failure strPath is left as it was and
// no temporary file remains, not even after the process is killed. The file
// gets the permissions of the file it replaces, or those of a normal new file.
// A symbolic link stays a link, and one to a missing file creates that file.
// Refused: a target that is not a regular file, and one the user may not
// write. Where the file cannot be replaced beside itself (its folder cannot be
// written to, or it has several hard links) it is written in place; a failure
// then leaves it incomplete, and the box says so.
// Saves the kind that the name tells, or the kind given.
CSaveResult SaveProjectFile(const std::string& strPath, const CProject& project,
                            const CProjectSettings& settings);
CSaveResult SaveProjectFile(const std::string& strPath, const CProject& project,
                            const CProjectSettings& settings, EProjectFileKind kind);
// The bytes given, saved the same way; bKeepExisting refuses a target that
// exists already (and leaves it as it is).
CSaveResult SaveProjectFileBytes(const std::string& strPath, std::string_view bytes,
                                 bool bKeepExisting = false);
// The bytes SaveProjectFile writes. A text too long for any length prefix
// (4 GiB or more) ends them early, where SaveProjectFile fails.
std::vector<std::uint8_t> StoreProjectBytes(const CProject& project,
                                            const CProjectSettings& settings);

// A stored version number as the messages show it: "%3.2f" of V times 0.01,
// whatever the locale (110 gives 1.10).
std::string FormatProjectVersion(std::int32_t nVersion);
