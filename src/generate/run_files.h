// The files that a generation run with given settings writes and reads,
// worked out from the project and the settings alone, without running: what
// a build system needs to know to run it again only when something changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/format_table.h"
#include "format/frame_series.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

struct CRunFiles {
    // Named as the run names them: the output file text for a format that
    // writes one file; none for POV-Ray frames (see frames) and when no
    // format is selected.
    std::vector<std::string> outputs;
    // POV-Ray frames: every frame file, in X order, named when asked for
    // (none when the range gives no X).
    std::optional<CFrameSeries> frames;
    // The input file of every file-input formula, included or not (the run
    // opens them all), in list order, each once.
    std::vector<std::string> inputs;
};

// pFormat: the format the run writes; null for none.
CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings,
                       const CFormatRow* pFormat);
// The same for the format of the settings' format index.
CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings);

// A file that a run writes of which the user of a project from someone else
// should know before it is written: one outside the project file's folder,
// or a hidden one (its name, or that of a folder between it and the
// project's, begins with '.'), where links lead included.
struct CWriteToConfirm {
    std::string strPath;    // resolved and absolute
    bool bOutside = false;  // outside the folder; otherwise hidden
};

// The first such file of a run in the settings' format of the project file
// strProjectPath: the output file, or a frame file (they all lie in one
// folder, and each that is a link is followed). None when every file lies
// in the folder and shows, or the run writes none.
std::optional<CWriteToConfirm> FindWriteToConfirm(const CProjectSettings& settings,
                                                  const std::string& strProjectPath);
// The question before such a run: "This project writes /home/u/victim/.profile,
// outside its folder. Generate anyway?"
CNotice BuildWriteQuestion(const CWriteToConfirm& write);
