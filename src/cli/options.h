// The command line of serivox-gen: what the user asked for, checked and
// converted, before any file is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/c_placement.h"
#include "format/format_table.h"
#include "model/project_settings.h"

enum class EMode {
    Generate,  // write the output the project's settings describe (or an export)
    Values,    // print every formula's value at every X, write nothing
    List,      // print the formulae and the settings
    Help,
    Version,
    Check,    // print whether every value fits its data size, write nothing
    Convert,  // write the project as the other kind of project file
    New,      // write the start-up project as a commented text project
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
    // --convert: the project file to write (its name tells the kind).
    std::string strConvertedPath;
    COverrides overrides;
    // --rows: the number of table lines after which --values stops.
    std::optional<std::uint64_t> nRows;
    // --depfile: the dependency file to write after a successful run.
    std::optional<std::string> strDepfile;
    // -f with a format that no project stores (c, ihex, ...): the run writes
    // it instead of the project's format; null for none.
    const CFormatRow* pExport = nullptr;
    // --unsigned (with --check or a format of values) and --saturate (with
    // a format of values).
    bool bUnsigned = false;
    bool bSaturate = false;
    // --address: the first address of a format that takes one.
    std::optional<std::uint32_t> nAddress;
    // --c-attribute, --c-include and --c-source: where -f c puts its arrays.
    CCPlacement c;
    // -o -: the output goes to standard output. The output file text is then
    // the one the run would write without -o, which names it in its text.
    bool bStandardOutput = false;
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

// The format of a name after -f: a row's name, or the list index of one of
// the project's formats ("0" to "3"); null otherwise.
const CFormatRow* ParseFormatName(const std::string& text);
// The short name of a format index, "none" for none, or the number itself
// for any other.
std::string FormatName(int nFormat);

std::string UsageText();
std::string VersionText();
