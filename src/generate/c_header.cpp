/*
 * Turns the computed values of a project's included formulae into a C header: a banner comment, an
 * include guard and one static const array for each formula. ExportCHeader checks the names, runs
 * the formulae and hands the series to WriteCHeaderFile, which builds the whole text in memory
 * before it opens the output. The guard depends on the header's file name and in turn rules out
 * one array name, so the check and the builder both get it from BuildIncludeGuard. The building
 * code trusts names and size codes as they come, so CheckCHeaderNames has to pass first. A refusal
 * or failure travels back as a CNotice, and nullopt means success.
 */
#include "generate/c_header.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "generate/encoders.h"
#include "generate/file_names.h"
#include "generate/output_file.h"
#include "generate/read_files.h"
#include "generate/run_output.h"
#include "generate/value_fit.h"
#include "model/text.h"

namespace {

// Keywords of C99 and C++ (up to C++20), C++'s alternative operator names,
// and main: none of them can name an array in a header that both languages
// read without an error or a warning.
// clang-format off
constexpr std::string_view kKeywords[] = {
    "_Bool", "_Complex", "_Imaginary", "alignas", "alignof", "and", "and_eq", "asm", "auto",
    "bitand", "bitor", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "class",
    "compl", "const", "const_cast", "constexpr", "continue", "decltype", "default", "delete", "do",
    "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected",
    "public", "register", "reinterpret_cast", "restrict", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "main", "char8_t",
    "concept", "requires", "co_await", "co_return", "co_yield", "consteval", "constinit", "import",
};
// clang-format on

// Macros of <stdint.h> that do not start with INT or UINT.
constexpr std::string_view kStdintMacros[] = {
    "PTRDIFF_MIN", "PTRDIFF_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX", "SIZE_MAX",
    "WCHAR_MIN",   "WCHAR_MAX",   "WINT_MIN",       "WINT_MAX",
};

// Compares ASCII ranges instead of calling isalpha, so the answer does not change with the locale
// and a char of negative value simply gives false.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsCIdentifier(std::string_view name) {
    // The empty test must stay first, because name[0] is read right after it.
    if (name.empty() || !(IsLetter(name[0]) || name[0] == '_')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

// Names that <stdint.h> declares or reserves: the intN_t family and the
// INTN_MAX family, with the few macros of other names.
bool IsStdintName(std::string_view name) {
    // Matches by pattern, not by a list of the types that exist, since the standard keeps the
    // whole pattern for itself: integer_t is refused just as int32_t is.
    if ((name.starts_with("int") || name.starts_with("uint")) && name.ends_with("_t")) {
        return true;
    }
    if ((name.starts_with("INT") || name.starts_with("UINT")) &&
        (name.ends_with("_MAX") || name.ends_with("_MIN") || name.ends_with("_C"))) {
        return true;
    }
    return std::find(std::begin(kStdintMacros), std::end(kStdintMacros), name) !=
           std::end(kStdintMacros);
}

// Why the name cannot name an array, or empty when it can.
std::string WhyNotACName(std::string_view name, std::string_view guard) {
    // Runs first because the later tests count on a name that is not empty.
    if (!IsCIdentifier(name)) {
        return "a C name starts with a letter or an underscore and holds only letters, digits "
               "and underscores";
    }
    if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords)) {
        return "it is a keyword of C or C++, or main";
    }
    // The size test keeps name[1] in range for a name of one character. _X is caught by the second
    // character, a__b by the search.
    if ((name.size() > 1 && name[0] == '_' &&
         (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'))) ||
        name.find("__") != std::string_view::npos) {
        return "C and C++ reserve names that start with an underscore and a capital letter, or "
               "hold two underscores in a row";
    }
    if (IsStdintName(name)) {
        return "<stdint.h> declares or reserves it";
    }
    // The guard is defined as an empty macro, so an array of that name would vanish from its own
    // declaration. For table.h the guard is TABLE_H, and a formula named TABLE_H is refused.
    if (name == guard) {
        return "it is the header's include guard";
    }
    return {};
}

CNotice Refusal(std::string strText) {
    return MakeWarning(kCHeaderErrorCaption, std::move(strText));
}

// Banner text that can stand inside a block comment: control characters and
// bytes beyond ASCII become '?', and "*/" and "/*" are split so that the
// comment neither ends early nor nests.
std::string CommentText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The cast gives the range test the same meaning whether char is signed or not. Each byte
        // is judged alone, so a two-byte UTF-8 letter becomes two question marks.
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte < 0x20 || byte >= 0x7F ? '?' : c;
        if (!out.empty() &&
            ((out.back() == '*' && shown == '/') || (out.back() == '/' && shown == '*'))) {
            out.push_back(' ');
        }
        out.push_back(shown);
    }
    return out;
}

// Only '/' separates folders, and a path that ends in one gives an empty name. The result is a
// view into the caller's path and must not outlive it.
std::string_view FileNameOf(std::string_view path) {
    const std::size_t nSlash = path.find_last_of('/');
    return nSlash == std::string_view::npos ? path : path.substr(nSlash + 1);
}

// Two bytes with bUnsigned set give uint16_t. A code that names no size has 0 bytes and would give
// int0_t, which is why CheckCHeaderNames refuses it beforehand.
std::string CTypeName(int nDataSize, bool bUnsigned) {
    const std::string strBits = std::to_string(8 * DataSizeBytes(nDataSize));
    return (bUnsigned ? "uint" : "int") + strBits + "_t";
}

// The literal of one value; the smallest int32_t is written as an expression
// because 2147483648 itself is no int.
std::string CLiteral(std::int64_t nValue) {
    if (nValue == -2147483648LL) {
        return "(-2147483647 - 1)";
    }
    return std::to_string(nValue);
}

void AppendBanner(std::string& text, const CProject& project, const CProjectSettings& settings,
                  const CValueSeries& series, std::string_view strHeaderName,
                  std::string_view strProjectName, const CCHeaderOptions& options) {
    text += "/*\n * " + CommentText(FileNameOf(strHeaderName)) +
            ": lookup tables generated by Serivox v1.1 from " +
            (strProjectName.empty() ? std::string("the project open in the window")
                                    : CommentText(strProjectName)) +
            "\n";
    // The sign of the step picks the wording, and the end is exclusive both ways: start 10, end 0
    // and step -2 read "X from 10 down to, not including, 0, in steps of -2".
    text += " * X from " + std::to_string(series.nStart) +
            (series.nStep < 0 ? " down to, not including, " : " up to, not including, ") +
            std::to_string(ConvertRangeText(settings.m_strRangeEnd)) + ", in steps of " +
            std::to_string(series.nStep) + ": " + std::to_string(series.GetCount()) + " values\n";
    if (options.bSaturate) {
        text += " * Values beyond a type's limits are clamped to them.\n";
    }
    text += " *\n";
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        // The name goes in without CommentText; it relies on CheckCHeaderNames having let through
        // only letters, digits and underscores.
        text += " * " + pFormula->m_strName + " (" +
                CTypeName(pFormula->m_nDataSize, options.bUnsigned) + "): ";
        text += pFormula->m_bIsFormula ? "" : "input file ";
        // Between backticks, so that a line never ends in a backslash or a
        // trigraph of one.
        text += "`" + CommentText(pFormula->m_strExpression) + "`\n";
    }
    text += " */\n";
}

// Works in two passes: the first makes every literal and finds the widest, the second lays them
// out padded to that width. A single "(-2147483647 - 1)" therefore widens the whole array to 17
// characters a value.
void AppendArray(std::string& text, const CFormula& formula, const std::vector<double>& column,
                 const CCHeaderOptions& options) {
    const int nSize = formula.m_nDataSize;
    std::vector<std::string> literals;
    literals.reserve(column.size());
    std::size_t nWidth = 0;
    for (const double value : column) {
        // Where WrittenValue yields nothing, 0 takes the place, so that each later value keeps its
        // index. The 64-bit type holds the full range of both int32_t and uint32_t.
        const std::int64_t nValue = options.bSaturate
                                        ? SaturatedValue(value, nSize, options.bUnsigned)
                                        : WrittenValue(value, nSize, options.bUnsigned).value_or(0);
        literals.push_back(CLiteral(nValue));
        nWidth = std::max(nWidth, literals.back().size());
    }
    // A byte literal such as -128 takes four characters plus a space and a comma, so 16 of them
    // fill 3 + 16 * 6 = 99 columns. Wider types get fewer to a line.
    const std::size_t nPerLine = nSize == kDataSizeByte ? 16 : 12;
    // static gives each source file that includes the header its own copy, so including it in
    // several does not define one symbol twice.
    text += "\nstatic const " + CTypeName(nSize, options.bUnsigned) + " " + formula.m_strName +
            "[" + std::to_string(column.size()) + "] = {\n";
    for (std::size_t i = 0; i < literals.size(); ++i) {
        // Three spaces here and the one before each value make an indent of four.
        if (i % nPerLine == 0) {
            text += "   ";
        }
        text += ' ';
        text.append(nWidth - literals[i].size(), ' ');
        text += literals[i];
        const bool bLast = i + 1 == literals.size();
        if (!bLast) {
            text += ',';
        }
        // One test covers both reasons to break, so an array that ends on a full line gets a
        // single line break: with 16 bytes, i = 15 is both the last value and the end of its line.
        if (bLast || i % nPerLine == nPerLine - 1) {
            text += '\n';
        }
    }
    text += "};\n";
}

}  // namespace

// Uses the file name alone, so moving the header to another folder keeps its guard.
// "out/sine-table.h" gives SINE_TABLE_H, and "8bit.h" gives HEADER_8BIT_H.
std::string BuildIncludeGuard(std::string_view strHeaderName) {
    std::string guard;
    for (const char c : FileNameOf(strHeaderName)) {
        if (IsLetter(c) || IsDigit(c)) {
            guard.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        } else {
            guard.push_back('_');
        }
    }
    // A guard must start with a letter, and names that start with an
    // underscore and a capital are reserved.
    if (guard.empty() || !IsLetter(guard[0])) {
        guard.insert(0, "HEADER_");
    }
    return guard;
}

// Reports the first problem in list order and passes over formulae that are not included, since
// they get no array.
std::optional<CNotice> CheckCHeaderNames(const CProject& project, std::string_view strHeaderName) {
    const std::string guard = BuildIncludeGuard(strHeaderName);
    std::set<std::string> names;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        const std::string& strName = pFormula->m_strName;
        const std::string strWhy = WhyNotACName(strName, guard);
        if (!strWhy.empty()) {
            return Refusal("The formula name '" + strName + "' cannot name a C array: " + strWhy +
                           ".\nRename the formula to export it.");
        }
        // insert reports false for a name already in the set. The comparison is case-sensitive, as
        // C is, so Sine and sine may stand together.
        if (!names.insert(strName).second) {
            return Refusal("Two included formulae are named '" + strName +
                           "'; a C header cannot hold two arrays of one name.\nRename one of "
                           "them to export it.");
        }
        if (DataSizeBytes(pFormula->m_nDataSize) == 0) {
            return Refusal("The formula '" + strName + "' has the data size code " +
                           std::to_string(pFormula->m_nDataSize) +
                           ", which names no size; choose bytes, words or double words.");
        }
    }
    return std::nullopt;
}

// Checks nothing itself and touches no file; the names and size codes must already have passed
// CheckCHeaderNames.
std::string BuildCHeader(const CProject& project, const CProjectSettings& settings,
                         const CValueSeries& series, std::string_view strHeaderName,
                         std::string_view strProjectName, const CCHeaderOptions& options) {
    const std::string guard = BuildIncludeGuard(strHeaderName);
    std::string text;
    AppendBanner(text, project, settings, series, strHeaderName, strProjectName, options);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    // The index runs over all formulae, included or not, because series.columns is read by list
    // position. Counting only the included ones would pair arrays with the wrong columns.
    for (std::size_t i = 0; i < project.m_formulas.size(); ++i) {
        const CFormula& formula = *project.m_formulas[i];
        if (formula.m_bIncluded) {
            AppendArray(text, formula, series.columns[i], options);
        }
    }
    text += "\n#endif /* " + guard + " */\n";
    return text;
}

namespace {

// The formulae's names, and the header's own name, which a NUL byte would
// cut short for the system.
std::optional<CNotice> CheckHeaderNames(const CProject& project, const CCHeaderTarget& target) {
    if (std::optional<CNotice> refusal = CheckCHeaderNames(project, target.strPath)) {
        return refusal;
    }
    return CheckOutputFileName(target.strPath);
}

}  // namespace

// Repeats the name check that ExportCHeader makes, so it also holds for a caller that arrives with
// a series already collected.
std::optional<CNotice> WriteCHeaderFile(const CProject& project, const CProjectSettings& settings,
                                        const CValueSeries& series, const CCHeaderTarget& target,
                                        const CCHeaderOptions& options) {
    if (std::optional<CNotice> refusal = CheckHeaderNames(project, target)) {
        return refusal;
    }
    // Asked before any output exists, so a refusal here leaves nothing to abandon.
    const std::string strRefusal =
        CReadFiles(project, target.strProjectFile).CheckOutput(target.strPath);
    if (!strRefusal.empty()) {
        return MakeWarning(kFileErrorCaption, strRefusal);
    }
    const std::string text = BuildCHeader(project, settings, series, target.strPath,
                                          FileNameOf(target.strProjectFile), options);
    CRunOutput output;
    // An empty string means success. Open is tried only after Check has passed, and a failure of
    // either ends in the same branch below, so Abandon also runs when Open was never called.
    std::string strFailure = output.Check(target.strPath, target.bOverwrite);
    if (strFailure.empty()) {
        strFailure = output.Open();
    }
    if (!strFailure.empty()) {
        output.Abandon();
        return MakeWarning(kFileErrorCaption, strFailure + "\n" + target.strPath);
    }
    output.Write(text);
    // Commit decides the outcome that is reported. Its message is shown as it comes, while the
    // branch above adds the target path.
    strFailure = output.Commit();
    if (!strFailure.empty()) {
        return MakeWarning(kFileErrorCaption, strFailure);
    }
    return std::nullopt;
}

std::optional<CNotice> ExportCHeader(CProject& project, const CProjectSettings& settings,
                                     const CCHeaderTarget& target, const CCHeaderOptions& options) {
    // Refused before the run, so that a long run is not wasted on a name.
    if (std::optional<CNotice> refusal = CheckHeaderNames(project, target)) {
        return refusal;
    }
    CCollectResult collected = CollectValues(project, settings, {});
    // Any notice from the run ends the export before the output is touched, so no header is made
    // from a run that reported a problem.
    if (collected.notice) {
        return collected.notice;
    }
    return WriteCHeaderFile(project, settings, collected.series, target, options);
}
