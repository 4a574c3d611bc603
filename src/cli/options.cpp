#include "cli/options.h"

#include <array>
#include <charconv>
#include <string_view>

#include "model/text.h"

namespace {

constexpr std::array<const char*, 4> kFormatNames = {"raw", "asm", "asm-lf", "pov"};

// The options that take a value, by their long and short names.
enum class EValued { Output, Format, Range, Rows };

struct CValuedOption {
    EValued which;
    std::string_view strLong;
    std::string_view strShort;  // empty when there is none
};

constexpr std::array<CValuedOption, 4> kValuedOptions = {{
    {EValued::Output, "--output", "-o"},
    {EValued::Format, "--format", "-f"},
    {EValued::Range, "--range", "-r"},
    {EValued::Rows, "--rows", ""},
}};

// START:END[:STEP]; each part converted as the range fields convert their
// text, so "0x10" reads as 0 and "  5" as 5, exactly as typed into the window.
bool ParseRange(std::string_view text, COverrides& overrides) {
    std::vector<std::string_view> parts;
    size_t nBegin = 0;
    while (true) {
        const size_t nColon = text.find(':', nBegin);
        parts.push_back(text.substr(nBegin, nColon - nBegin));
        if (nColon == std::string_view::npos) {
            break;
        }
        nBegin = nColon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) {
        return false;
    }
    overrides.nRangeStart = ConvertRangeText(parts[0]);
    overrides.nRangeEnd = ConvertRangeText(parts[1]);
    overrides.nRangeStep = parts.size() == 3 ? ConvertRangeText(parts[2]) : 1;
    return true;
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t nValue = 0;
    const char* pEnd = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nValue);
    if (text.empty() || ec != std::errc() || ptr != pEnd) {
        return std::nullopt;
    }
    return nValue;
}

CParseResult Fail(std::string strError) {
    return {std::nullopt, std::move(strError)};
}

// Stores one option's value; returns an error text, empty on success.
std::string StoreValue(EValued which, std::string_view name, const std::string& value,
                       COptions& options) {
    switch (which) {
        case EValued::Output:
            options.overrides.strOutputFile = value;
            return {};
        case EValued::Format:
            options.overrides.nFormat = ParseFormatName(value);
            if (!options.overrides.nFormat) {
                return "unknown format '" + value + "' (use raw, asm, asm-lf, pov or 0 to 3)";
            }
            return {};
        case EValued::Range:
            if (!ParseRange(value, options.overrides)) {
                return "the range must be START:END or START:END:STEP, not '" + value + "'";
            }
            return {};
        case EValued::Rows:
            options.nRows = ParseCount(value);
            if (!options.nRows) {
                return "--rows needs a whole number, not '" + value + "'";
            }
            return {};
    }
    return std::string(name) + ": unknown option";
}

}  // namespace

std::optional<int> ParseFormatName(const std::string& text) {
    for (size_t i = 0; i < kFormatNames.size(); ++i) {
        if (text == kFormatNames[i] || text == std::to_string(i)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::string FormatName(int nFormat) {
    if (nFormat >= 0 && nFormat < static_cast<int>(kFormatNames.size())) {
        return kFormatNames[static_cast<size_t>(nFormat)];
    }
    return nFormat == kFormatNone ? "none" : std::to_string(nFormat);
}

CParseResult ParseOptions(const std::vector<std::string>& args) {
    COptions options;
    std::vector<std::string> positional;
    bool bValues = false;
    bool bList = false;
    bool bOptionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (bOptionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.mode = EMode::Help;
            return {options, {}};
        } else if (arg == "--version") {
            options.mode = EMode::Version;
            return {options, {}};
        } else if (arg == "--values") {
            bValues = true;
        } else if (arg == "--list") {
            bList = true;
        } else if (arg == "--overwrite") {
            options.overrides.bOverwrite = true;
        } else if (arg == "--no-overwrite") {
            options.overrides.bOverwrite = false;
        } else {
            // An option with a value: "--name VALUE", "--name=VALUE", "-x VALUE"
            // or "-xVALUE".
            const CValuedOption* pFound = nullptr;
            std::optional<std::string> value;
            for (const CValuedOption& option : kValuedOptions) {
                const std::string_view view(arg);
                if (view == option.strLong ||
                    (!option.strShort.empty() && view == option.strShort)) {
                    pFound = &option;
                } else if (view.starts_with(option.strLong) &&
                           view.size() > option.strLong.size() &&
                           view[option.strLong.size()] == '=') {
                    pFound = &option;
                    value = arg.substr(option.strLong.size() + 1);
                } else if (!option.strShort.empty() && !view.starts_with("--") &&
                           view.starts_with(option.strShort)) {
                    pFound = &option;
                    value = arg.substr(option.strShort.size());
                }
                if (pFound) {
                    break;
                }
            }
            if (!pFound) {
                return Fail("unknown option '" + arg + "'");
            }
            if (!value) {
                if (i + 1 >= args.size()) {
                    return Fail("'" + arg + "' needs a value");
                }
                value = args[++i];
            }
            std::string strError = StoreValue(pFound->which, arg, *value, options);
            if (!strError.empty()) {
                return Fail(strError);
            }
        }
    }

    if (bValues && bList) {
        return Fail("--values and --list cannot be used together");
    }
    if (options.nRows && !bValues) {
        return Fail("--rows works only with --values");
    }
    if (positional.empty()) {
        return Fail("no project file given");
    }
    if (positional.size() > 1) {
        return Fail("one project file at a time, not '" + positional[0] + "' and '" +
                    positional[1] + "'");
    }
    options.strProjectPath = positional[0];
    options.mode = bValues ? EMode::Values : bList ? EMode::List : EMode::Generate;
    return {options, {}};
}

void ApplyOverrides(const COverrides& overrides, CProjectSettings& settings) {
    if (overrides.strOutputFile) {
        settings.m_strOutputFile = *overrides.strOutputFile;
    }
    if (overrides.nFormat) {
        settings.m_nFormat = *overrides.nFormat;
    }
    // The run and %xMin, %xMax, %xStep read the range as text; stored back as
    // plain decimal integers they read as the values converted here.
    if (overrides.nRangeStart) {
        settings.m_strRangeStart = std::to_string(*overrides.nRangeStart);
        settings.m_strRangeEnd = std::to_string(*overrides.nRangeEnd);
        settings.m_strRangeStep = std::to_string(*overrides.nRangeStep);
    }
    if (overrides.bOverwrite) {
        settings.m_bOverwrite = *overrides.bOverwrite;
    }
}
