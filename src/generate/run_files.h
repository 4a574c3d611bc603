// The files that a generation run with given settings writes and reads,
// worked out from the project and the settings alone, without running: what
// a build system needs to know to run it again only when something changed.
#pragma once

#include <string>
#include <vector>

#include "model/project.h"
#include "model/project_settings.h"

struct CRunFiles {
    // Named as the run names them: the output file text for formats 0 to 2,
    // every frame file in X order for POV-Ray frames, none when no format is
    // selected or the range gives no X.
    std::vector<std::string> outputs;
    // The input file of every file-input formula, included or not (the run
    // opens them all), in list order, each once.
    std::vector<std::string> inputs;
};

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings);
