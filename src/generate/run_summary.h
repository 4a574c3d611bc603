// What a successful run wrote, in one line for the window: "Wrote 256 values
// (2,416 bytes) to /home/me/tables/sine.inc", or for frames "Wrote 11 frames,
// frame00000.pov to frame00010.pov, in /home/me/anim". Computed from the
// project and the settings of the run, not by the run itself; and what a run
// that failed left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/format_table.h"
#include "generate/generation_run.h"
#include "generate/run_line.h"
#include "model/project.h"
#include "model/project_settings.h"

// The values a run writes: every X value times the included formulae.
std::int64_t CountRunValues(const CProject& project, const CProjectSettings& settings);

// "88 do not fit a signed byte (first at X = 0)": the values of a run that
// do not fit their formulae's rules (CGenerationRun::GetMisfits), all
// formulae together, with the integer type they share ("their integer
// types" when they differ) and the first of them in run order, then "; they
// all fit unsigned: set Unsigned" (or signed) when the other signedness
// would hold every one of them. Empty when every value fits.
std::string DescribeMisfits(const CProject& project, const CProjectSettings& settings,
                            const std::vector<CFormulaMisfits>& misfits);

// The same after the output file and its count of values, as serivox-gen
// warns of it: "cos.raw holds 256 values; 88 do not fit a signed byte (first
// at X = 0)". Empty when every value fits.
std::string DescribeMisfitsInFile(const CProject& project, const CProjectSettings& settings,
                                  const std::vector<CFormulaMisfits>& misfits);

// The line for a run of project with settings that succeeded, in the format
// of the settings' format index, ending in DescribeMisfits when some value
// does not fit. nFileBytes is the size of the output file (formats that
// write one), when known.
std::string FormatRunSummary(const CProject& project, const CProjectSettings& settings,
                             std::optional<std::uint64_t> nFileBytes,
                             const std::vector<CFormulaMisfits>& misfits = {});
// The same line in its parts around the path it names, for FitRunLine.
CRunLineParts FormatRunSummaryParts(const CProject& project, const CProjectSettings& settings,
                                    std::optional<std::uint64_t> nFileBytes,
                                    const std::vector<CFormulaMisfits>& misfits = {});

// What a run that did not go through left of a raw or assembly output file:
// "sine.raw left as it was", "no sine.raw written" when there was none, or,
// for a file that could only be written in place, "sine.raw is incomplete (it
// could only be written in place)". Empty for frames and for no format.
std::string DescribeOutputAfterFailure(const CProjectSettings& settings, bool bIncomplete);
