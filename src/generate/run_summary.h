// What a successful run wrote, in one line for the window: "Wrote 256 values
// (2,416 bytes) to /home/me/tables/sine.inc", or for frames "Wrote 11 frames,
// frame00000.pov to frame00010.pov, in /home/me/anim". Computed from the
// project and the settings of the run, not by the run itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/format_table.h"
#include "model/project.h"
#include "model/project_settings.h"

// The values a run writes: every X value times the included formulae.
std::int64_t CountRunValues(const CProject& project, const CProjectSettings& settings);

// The line for a run of project with settings that succeeded, in the format
// of the settings' format index. nFileBytes is the size of the output file
// (formats that write one), when known.
std::string FormatRunSummary(const CProject& project, const CProjectSettings& settings,
                             std::optional<std::uint64_t> nFileBytes);
