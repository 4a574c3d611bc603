// The command line of serivox-gen: what the user asked for, checked and
// converted, before any file is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/project_settings.h"

enum class EMode {
    Generate,  // write the output the project's settings describe
    Values,    // print every formula's value at every X, write nothing
    List,      // print the formulae and the settings
    Help,
    Version,
    Check,    // print whether every value fits its data size, write nothing
    CHeader,  // write the included formulae as C arrays
};

// Overrides of the settings a project file holds, for one run only. Each is
// applied only when given on the command line.
struct COverrides {
    std::optional<std::string> strOutputFile;
    std::optional<int> nFormat;
    // Already converted to plain integers, as the range fields leave them.
    std::optional<std::int32_t> nRangeStart;
    std::optional<std::int32_t> nRangeEnd;
    std::optional<std::int32_t> nRangeStep;
    std::optional<bool> bOverwrite;
};

struct COptions {
    EMode mode = EMode::Generate;
    std::string strProjectPath;
    COverrides overrides;
    // --rows: the number of table lines after which --values stops.
    std::optional<std::uint64_t> nRows;
    // --depfile: the dependency file to write after a successful run.
    std::optional<std::string> strDepfile;
    // --unsigned (with --check or -f c) and --saturate (with -f c).
    bool bUnsigned = false;
    bool bSaturate = false;
};

struct CParseResult {
    std::optional<COptions> options;
    std::string strError;  // when options is empty: what was wrong, one line
};

// Reads the words after the program name: options in any order, before or
// after the project file, with "--" ending the options. Uses getopt_long,
// whose state is global: one parse at a time.
CParseResult ParseOptions(const std::vector<std::string>& args);

// Writes the overrides into the settings read from the project file.
void ApplyOverrides(const COverrides& overrides, CProjectSettings& settings);

// The name of the C header format of -f; it has no index in the format list.
inline constexpr const char* kCHeaderFormatName = "c";

// "raw", "asm", "asm-lf", "pov" or the index 0 to 3; nullopt otherwise.
std::optional<int> ParseFormatName(const std::string& text);
// The short name of a format index, or the number itself for any other.
std::string FormatName(int nFormat);

std::string UsageText();
std::string VersionText();
