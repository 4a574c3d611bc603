#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/text.h"

namespace {

// ---- The options ----

enum class EOption {
    Output,
    Format,
    Range,
    Overwrite,
    NoOverwrite,
    Values,
    Rows,
    List,
    Depfile,
    Check,
    Unsigned,
    Saturate,
    Address,
    CAttribute,
    CInclude,
    CSource,
    Convert,
    New,
    Help,
    Version
};

struct COptionRow {
    EOption which;
    const char* pszLong;  // the name after "--"
    char cShort;          // the letter after "-"; '\0' when there is none
    bool bTakesValue;     // "--name VALUE", "--name=VALUE", "-x VALUE", "-xVALUE"
};

// Every option of the command line. Adding one takes a row here and its
// case in TakeOption (and its line in the --help text).
constexpr auto kOptions = std::to_array<COptionRow>({
    {EOption::Output, "output", 'o', true},
    {EOption::Format, "format", 'f', true},
    {EOption::Range, "range", 'r', true},
    {EOption::Overwrite, "overwrite", '\0', false},
    {EOption::NoOverwrite, "no-overwrite", '\0', false},
    {EOption::Values, "values", '\0', false},
    {EOption::Rows, "rows", '\0', true},
    {EOption::List, "list", '\0', false},
    {EOption::Depfile, "depfile", '\0', true},
    {EOption::Check, "check", '\0', false},
    {EOption::Unsigned, "unsigned", '\0', false},
    {EOption::Saturate, "saturate", '\0', false},
    {EOption::Address, "address", '\0', true},
    {EOption::CAttribute, "c-attribute", '\0', true},
    {EOption::CInclude, "c-include", '\0', true},
    {EOption::CSource, "c-source", '\0', true},
    {EOption::Convert, "convert", '\0', false},
    {EOption::New, "new", '\0', false},
    {EOption::Help, "help", 'h', false},
    {EOption::Version, "version", '\0', false},
});

// Whether the range fields' conversion finds a number at the start of text:
// white space, an optional sign, then a digit. Without one it reads 0.
bool StartsWithNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsTrimSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// START:END[:STEP]; each part converted as the range fields convert their
// text, so "0x10" reads as 0 and "  5" as 5, exactly as typed into the window.
// A part with no number at all is refused rather than read as 0. Gives an
// error text, empty on success.
std::string ParseRange(std::string_view text, COverrides& overrides) {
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
        return "the range must be START:END or START:END:STEP, not '" + std::string(text) + "'";
    }
    for (const std::string_view part : parts) {
        if (!StartsWithNumber(part)) {
            return "the range part '" + std::string(part) + "' is not a number (in '" +
                   std::string(text) + "')";
        }
    }
    overrides.nRangeStart = ConvertRangeText(parts[0]);
    overrides.nRangeEnd = ConvertRangeText(parts[1]);
    overrides.nRangeStep = parts.size() == 3 ? ConvertRangeText(parts[2]) : 1;
    return {};
}

// The whole text as a number of T in nBase: digits only, no sign, no blank,
// within T's range.
template <typename T>
std::optional<T> ParseWholeNumber(std::string_view text, int nBase = 10) {
    T nValue = 0;
    const char* pEnd = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nValue, nBase);
    if (text.empty() || ec != std::errc() || ptr != pEnd) {
        return std::nullopt;
    }
    return nValue;
}

// ---- Reading the words through getopt_long ----

// What getopt_long found next.
struct CToken {
    enum class EKind { End, Option, Positional, Error };
    EKind kind = EKind::End;
    const COptionRow* pRow = nullptr;  // Option
    std::string strText;               // the option's value, the word, or the error
};

// getopt_long over a copy of the words, with the option table as its
// options. getopt_long keeps its state in globals, so one reader at a time.
// It is told to print nothing ('opterr' off, ':' first in the letters): the
// messages are ours. With '-' first it hands over every word in order, so an
// option after the project file counts and nothing is moved about, whatever
// POSIXLY_CORRECT says.
class CGetoptReader {
public:
    explicit CGetoptReader(const std::vector<std::string>& args) : m_words(args) {
        m_words.insert(m_words.begin(), "serivox-gen");
        for (std::string& word : m_words) {
            m_argv.push_back(word.data());
        }
        m_argv.push_back(nullptr);
        m_strLetters = "-:";
        for (std::size_t i = 0; i < kOptions.size(); ++i) {
            const COptionRow& row = kOptions[i];
            if (row.cShort != '\0') {
                m_strLetters += row.cShort;
                m_strLetters += row.bTakesValue ? ":" : "";
            }
            m_longOptions.push_back({row.pszLong, row.bTakesValue ? required_argument : no_argument,
                                     nullptr, CodeOf(i)});
        }
        m_longOptions.push_back({nullptr, 0, nullptr, 0});
        ::opterr = 0;
        ::optind = 0;  // 0, not 1: glibc then starts afresh, forgetting an earlier parse
    }

    CToken Next();
    // The words after "--", which are all positional.
    std::vector<std::string> Rest() const {
        return {m_words.begin() + std::min<std::size_t>(::optind, m_words.size()), m_words.end()};
    }

private:
    // The code getopt_long returns for row i: its letter, or a number past
    // every character for an option with no letter.
    static int CodeOf(std::size_t i) {
        return kOptions[i].cShort != '\0' ? kOptions[i].cShort : 256 + static_cast<int>(i);
    }
    static const COptionRow* RowOf(int nCode);
    static CToken Error(std::string strText) {
        return {CToken::EKind::Error, nullptr, std::move(strText)};
    }
    // The last word getopt_long took, minus nBack.
    std::string_view Word(int nBack = 0) const { return m_words[::optind - 1 - nBack]; }
    // Whether the long name in the word is the row's in full: getopt_long
    // also takes abbreviations, which a later option could make mean another.
    static bool NamesInFull(std::string_view word, const COptionRow& row) {
        return word.substr(2, word.find('=') - 2) == row.pszLong;
    }

    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
    std::string m_strLetters;
    std::vector<option> m_longOptions;
};

CToken CGetoptReader::Next() {
    const int nArgc = static_cast<int>(m_words.size());
    int nLongIndex = -1;
    const int nCode = ::getopt_long(nArgc, m_argv.data(), m_strLetters.c_str(),
                                    m_longOptions.data(), &nLongIndex);
    if (nCode == -1) {
        return {};
    }
    if (nCode == 1) {
        return {CToken::EKind::Positional, nullptr, ::optarg};
    }
    if (nCode == '?') {
        // optopt is 0 for a long name that is not ours, or the code of a long
        // option without a value that was given one ("--list=1"); both name
        // the whole word. Otherwise it is a letter that is not ours.
        if (::optopt == 0 || RowOf(::optopt) != nullptr) {
            return Error("unknown option '" + std::string(Word()) + "'");
        }
        return Error("unknown option '-" + std::string(1, static_cast<char>(::optopt)) + "'");
    }
    if (nCode == ':') {
        const COptionRow* pRow = RowOf(::optopt);
        if (!Word().starts_with("--")) {
            return Error("'-" + std::string(1, pRow->cShort) + "' needs a value");
        }
        if (!NamesInFull(Word(), *pRow)) {
            return Error("unknown option '" + std::string(Word()) + "'");
        }
        return Error("'" + std::string(Word()) + "' needs a value");
    }
    const COptionRow* pRow = RowOf(nCode);
    const std::string strValue = ::optarg != nullptr ? ::optarg : "";
    if (nLongIndex >= 0) {
        // The option's word is the last one taken, or the one before it when
        // the value came as a word of its own.
        const bool bSeparateValue = ::optarg != nullptr && ::optarg == m_argv[::optind - 1];
        const std::string_view word = Word(bSeparateValue ? 1 : 0);
        if (!NamesInFull(word, *pRow)) {
            return Error("unknown option '" + std::string(word) + "'");
        }
    }
    return {CToken::EKind::Option, pRow, strValue};
}

const COptionRow* CGetoptReader::RowOf(int nCode) {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (CodeOf(i) == nCode) {
            return &kOptions[i];
        }
    }
    return nullptr;
}

// ---- What the options mean ----

struct CParseState {
    COptions options;
    std::vector<std::string> positional;
    bool bValues = false;
    bool bList = false;
    bool bCheck = false;
    bool bAnswered = false;   // --help or --version: the rest is not looked at
    bool bPlacement = false;  // some --c- option was given
    bool bConvert = false;
    bool bNew = false;
    bool bOthers = false;  // any option but --convert and --new
};

// The names of the formats whose row has the flag, for messages: "c, mem,
// csv".
std::string NamesOfFormats(bool CFormatRow::*pFlag) {
    std::string names;
    for (const CFormatRow& row : OutputFormats()) {
        if (pFlag == nullptr || row.*pFlag) {
            names += (names.empty() ? "" : ", ") + std::string(row.name);
        }
    }
    return names;
}

// --address: decimal, or hexadecimal after 0x.
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
    int nBase = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        nBase = 16;
    }
    return ParseWholeNumber<std::uint32_t>(text, nBase);
}

// Takes one option and its value; returns an error text, empty on success.
std::string TakeOption(EOption which, const std::string& value, CParseState& state) {
    COverrides& overrides = state.options.overrides;
    state.bOthers = state.bOthers || (which != EOption::Convert && which != EOption::New);
    switch (which) {
        case EOption::Output:
            overrides.strOutputFile = value;
            break;
        case EOption::Format: {
            // A format that no project stores replaces the project's own.
            const CFormatRow* pRow = ParseFormatName(value);
            if (pRow == nullptr) {
                return "unknown format '" + value + "' (use " + NamesOfFormats(nullptr) +
                       " or 0 to 3)";
            }
            state.options.pExport = pRow->nListIndex < 0 ? pRow : nullptr;
            overrides.nFormat =
                pRow->nListIndex < 0 ? std::nullopt : std::optional<int>(pRow->nListIndex);
            break;
        }
        case EOption::Range:
            return ParseRange(value, overrides);
        case EOption::Overwrite:
        case EOption::NoOverwrite:
            overrides.bOverwrite = which == EOption::Overwrite;
            break;
        case EOption::Values:
            state.bValues = true;
            break;
        case EOption::Rows:
            state.options.nRows = ParseWholeNumber<std::uint64_t>(value);
            if (!state.options.nRows) {
                return "--rows needs a whole number, not '" + value + "'";
            }
            break;
        case EOption::List:
            state.bList = true;
            break;
        case EOption::Depfile:
            if (value.empty()) {
                return "--depfile needs a file name";
            }
            state.options.strDepfile = value;
            break;
        case EOption::Check:
            state.bCheck = true;
            break;
        case EOption::Unsigned:
            state.options.bUnsigned = true;
            break;
        case EOption::Saturate:
            state.options.bSaturate = true;
            break;
        case EOption::Address:
            state.options.nAddress = ParseAddress(value);
            if (!state.options.nAddress) {
                return "--address needs a whole number of 32 bits (0x for hexadecimal), not '" +
                       value + "'";
            }
            break;
        case EOption::CAttribute:
            if (const std::string strWhy = WhyNotACAttribute(value); !strWhy.empty()) {
                return "--c-attribute '" + value + "' cannot follow a C declarator: " + strWhy;
            }
            // Given again, the texts follow each other.
            state.options.c.strAttribute +=
                (state.options.c.strAttribute.empty() ? "" : " ") + value;
            state.bPlacement = true;
            break;
        case EOption::CInclude:
            if (const std::string strWhy = WhyNotACInclude(value); !strWhy.empty()) {
                return "--c-include '" + value + "' names no header that C can include: " + strWhy;
            }
            state.options.c.includes.push_back(value);
            state.bPlacement = true;
            break;
        case EOption::CSource:
            if (value.empty() || value == "-") {
                return "--c-source needs the name of a file";
            }
            state.options.c.strSourceFile = value;
            state.bPlacement = true;
            break;
        case EOption::Convert:
            state.bConvert = true;
            break;
        case EOption::New:
            state.bNew = true;
            break;
        case EOption::Help:
        case EOption::Version:
            state.options.mode = which == EOption::Help ? EMode::Help : EMode::Version;
            state.bAnswered = true;
            break;
    }
    return {};
}

CParseResult Fail(std::string strError) {
    return {std::nullopt, std::move(strError)};
}

// --convert IN OUT and --new FILE, which take nothing else.
CParseResult FinishFileCommand(CParseState state) {
    if (state.bConvert && state.bNew) {
        return Fail("--convert and --new cannot be used together");
    }
    const char* pszOption = state.bConvert ? "--convert" : "--new";
    if (state.bOthers) {
        return Fail(std::string(pszOption) + " takes no other option");
    }
    const std::size_t nFiles = state.bConvert ? 2 : 1;
    if (state.positional.size() != nFiles) {
        return Fail(state.bConvert ? "--convert takes two project files: IN and OUT"
                                   : "--new takes one file: NAME.serivox.toml");
    }
    state.options.strProjectPath = state.positional[0];
    if (state.bConvert) {
        state.options.strConvertedPath = state.positional[1];
        state.options.mode = EMode::Convert;
    } else {
        state.options.mode = EMode::New;
    }
    return {std::move(state.options), {}};
}

// The checks of the whole command line, once every word is read.
CParseResult Finish(CParseState state) {
    if (state.bConvert || state.bNew) {
        return FinishFileCommand(std::move(state));
    }
    const CFormatRow* pExport = state.options.pExport;
    const int nModes = (state.bValues ? 1 : 0) + (state.bList ? 1 : 0) + (state.bCheck ? 1 : 0);
    if (state.bValues && state.bList && nModes == 2) {
        return Fail("--values and --list cannot be used together");
    }
    if (nModes > 1 || (nModes == 1 && pExport != nullptr)) {
        return Fail("use one of --values, --list, --check and an export format at a time");
    }
    const bool bValueFormat = pExport != nullptr && pExport->bValues;
    if (state.options.bUnsigned && !state.bCheck && !bValueFormat) {
        return Fail("--unsigned works only with --check or a format of values (" +
                    NamesOfFormats(&CFormatRow::bValues) + ")");
    }
    if (state.options.bSaturate && !bValueFormat) {
        return Fail("--saturate works only with a format of values (" +
                    NamesOfFormats(&CFormatRow::bValues) + ")");
    }
    if (state.options.nAddress && (pExport == nullptr || !pExport->bAddress)) {
        return Fail("--address works only with a format of addresses (" +
                    NamesOfFormats(&CFormatRow::bAddress) + ")");
    }
    if (state.bPlacement && (pExport == nullptr || pExport->name != "c")) {
        return Fail("--c-attribute, --c-include and --c-source work only with -f c");
    }
    // -o - when generating: standard output takes the one file.
    const std::optional<std::string>& strOutput = state.options.overrides.strOutputFile;
    if (nModes == 0 && strOutput && *strOutput == "-") {
        if (state.options.strDepfile) {
            return Fail(
                "--depfile cannot be used with -o -: standard output is no file that a "
                "build can depend on");
        }
        if (state.options.c.IsSplit()) {
            return Fail("--c-source writes two files, and -o - takes one");
        }
        state.options.bStandardOutput = true;
        state.options.overrides.strOutputFile.reset();
    }
    if (state.options.nRows && !state.bValues) {
        return Fail("--rows works only with --values");
    }
    if (state.options.strDepfile && nModes != 0) {
        return Fail("--depfile works only when generating files");
    }
    if (state.positional.empty()) {
        return Fail("no project file given");
    }
    if (state.positional.size() > 1) {
        return Fail("one project file at a time, not '" + state.positional[0] + "' and '" +
                    state.positional[1] + "'");
    }
    state.options.strProjectPath = state.positional[0];
    state.options.mode = state.bValues  ? EMode::Values
                         : state.bList  ? EMode::List
                         : state.bCheck ? EMode::Check
                                        : EMode::Generate;
    return {std::move(state.options), {}};
}

}  // namespace

const CFormatRow* ParseFormatName(const std::string& text) {
    for (const CFormatRow& row : OutputFormats()) {
        if (text == row.name || (row.nListIndex >= 0 && text == std::to_string(row.nListIndex))) {
            return &row;
        }
    }
    return nullptr;
}

std::string FormatName(int nFormat) {
    if (const CFormatRow* pRow = FindFormatOfIndex(nFormat)) {
        return std::string(pRow->name);
    }
    return nFormat == kFormatNone ? "none" : std::to_string(nFormat);
}

CParseResult ParseOptions(const std::vector<std::string>& args) {
    CParseState state;
    CGetoptReader reader(args);
    for (CToken token = reader.Next(); token.kind != CToken::EKind::End; token = reader.Next()) {
        if (token.kind == CToken::EKind::Error) {
            return Fail(token.strText);
        }
        if (token.kind == CToken::EKind::Positional) {
            state.positional.push_back(token.strText);
            continue;
        }
        std::string strError = TakeOption(token.pRow->which, token.strText, state);
        if (!strError.empty()) {
            return Fail(strError);
        }
        if (state.bAnswered) {
            return {state.options, {}};
        }
    }
    for (std::string& word : reader.Rest()) {
        state.positional.push_back(std::move(word));
    }
    return Finish(std::move(state));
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
