// Loading and saving whole project files. A load builds a complete new
// project or fails; it never touches the open project. A save replaces the
// target only when every byte has been written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

struct CLoadResult {
    enum class Status {
        Loaded,      // project and settings hold what the file holds
        OpenFailed,  // the file could not be opened
        Refused,     // a version this program does not read; notices say why
        Damaged,     // the file could not be read; error says where
    };
    Status status = Status::Damaged;
    std::optional<CProject> project;   // set only when Loaded
    CProjectSettings settings;         // meaningful only when Loaded
    std::vector<CNotice> notices;      // to show in this order, whatever the status
    std::optional<CNotice> error;      // to show after the notices when not Loaded
};

CLoadResult LoadProjectFile(const std::string& strPath);

struct CSaveResult {
    bool bSaved = false;
    std::optional<CNotice> error;  // when not saved: the box to show
};

CSaveResult SaveProjectFile(const std::string& strPath, const CProject& project,
                            const CProjectSettings& settings);
