#include "format/c_header.h"

#include <algorithm>
#include <iterator>

#include "archive/path_parts.h"
#include "format/c_placement.h"
#include "format/formats.h"
#include "format/identifiers.h"
#include "format/read_files.h"
#include "format/recipe.h"
#include "format/single_file_format.h"
#include "format/x_range.h"
#include "model/data_sizes.h"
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

// Names that <stdint.h> declares or reserves: the intN_t family and the
// INTN_MAX family, with the few macros of other names.
bool IsStdintName(std::string_view name) {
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
    if (!IsAsciiIdentifier(name)) {
        return "a C name starts with a letter or an underscore and holds only letters, digits "
               "and underscores";
    }
    if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords)) {
        return "it is a keyword of C or C++, or main";
    }
    if ((name.size() > 1 && name[0] == '_' &&
         (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'))) ||
        name.find("__") != std::string_view::npos) {
        return "C and C++ reserve names that start with an underscore and a capital letter, or "
               "hold two underscores in a row";
    }
    if (IsStdintName(name)) {
        return "<stdint.h> declares or reserves it";
    }
    if (name == guard) {
        return "it is the header's include guard";
    }
    return {};
}

std::string CTypeName(int nDataSize, bool bUnsigned) {
    const CDataSize* pSize = FindDataSize(nDataSize);
    return pSize == nullptr ? std::string()
                            : std::string(bUnsigned ? pSize->cUnsignedType : pSize->cSignedType);
}

// The rule of a formula in the header: its own with the options' overrides.
CIntegerRule RuleIn(const CFormula& formula, const CFormatOptions& options) {
    return CIntegerRule::Of(formula, options.bUnsigned, options.bSaturate);
}

// Banner text that can stand inside a block comment.
std::string CommentText(std::string_view text) {
    return CommentSafe(text, "/*", "*/");
}

// The literal of one value; the smallest int32_t is written as an expression
// because 2147483648 itself is no int.
std::string CLiteral(std::int64_t nValue) {
    if (nValue == -2147483648LL) {
        return "(-2147483647 - 1)";
    }
    return std::to_string(nValue);
}

// The opening comments of a file of the export: the mark of a generated
// file, then what it holds and how to make it again. strFileName names the
// file itself (the header, or the source of the split form).
void AppendBanner(std::string& text, const CFormatSetup& setup, std::uint64_t nCount,
                  std::string_view strFileName) {
    const CProject& project = setup.project;
    const CFormatOptions& options = setup.options;
    const CXRange range = CXRange::Of(setup.settings);
    const std::string strProjectName = FileNameOf(options.strProjectFile);
    text += "/* " + CommentText(BuildGeneratedMark(setup)) + " */\n";
    text += "/*\n * " + CommentText(FileNameOf(strFileName)) +
            ": lookup tables generated by Serivox v1.1 from " +
            (strProjectName.empty() ? std::string("the project open in the window")
                                    : CommentText(strProjectName)) +
            "\n";
    text += " * X from " + std::to_string(range.nStart) +
            (range.nStep < 0 ? " down to, not including, " : " up to, not including, ") +
            std::to_string(range.nEnd) + ", in steps of " + std::to_string(range.nStep) + ": " +
            std::to_string(nCount) + " values\n";
    if (options.bSaturate) {
        text += " * Values beyond a type's limits are clamped to them.\n";
    }
    text += " *\n";
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        const CIntegerRule rule = RuleIn(*pFormula, options);
        text += " * " + pFormula->m_strName + " (" +
                CTypeName(pFormula->m_nDataSize, !rule.bSigned) +
                // The options' saturation has a line of its own above.
                DescribeRuleExtras({rule.nDataSize, rule.nBits, rule.bSigned,
                                    options.bSaturate ? EOverflow::Wrap : rule.eOverflow,
                                    rule.eRounding}) +
                "): ";
        text += pFormula->m_bIsFormula ? "" : "input file ";
        // Between backticks, so that a line never ends in a backslash or a
        // trigraph of one.
        text += "`" + CommentText(pFormula->m_strExpression) + "`\n";
    }
    text += " *\n * " + CommentText(BuildRecipeCommand(setup, "c")) + "\n */\n";
}

// What an array's declaration starts with in each file, and what follows its
// declarator: the attribute text, if any.
std::string Declarator(const char* pszStart, const CFormula& formula, std::uint64_t nCount,
                       const CFormatOptions& options) {
    std::string text = std::string(pszStart) +
                       CTypeName(formula.m_nDataSize, !RuleIn(formula, options).bSigned) + " " +
                       formula.m_strName + "[" + std::to_string(nCount) + "]";
    if (!options.c.strAttribute.empty()) {
        text += " " + options.c.strAttribute;
    }
    return text;
}

// One array's definition: its values as the store kept them, each
// right-aligned to the width of the widest (the smallest or the largest
// value's).
bool AppendArray(CTextSink& sink, const char* pszStart, const CFormula& formula,
                 CColumnStore& store, std::size_t c, const CFormatOptions& options) {
    const int nSize = formula.m_nDataSize;
    const std::size_t nWidth =
        std::max(CLiteral(store.GetMin(c)).size(), CLiteral(store.GetMax(c)).size());
    sink.Append("\n" + Declarator(pszStart, formula, store.GetCount(), options) + " = {\n");
    const bool bRead = AppendColumnValues(
        store, c, nSize, "    ",
        [nWidth](std::string& text, std::int64_t nValue) {
            const std::string literal = CLiteral(nValue);
            text.append(nWidth - literal.size(), ' ');
            text += literal;
        },
        sink);
    sink.Append("};\n");
    return bRead;
}

// The refusal of a placement text that could break the file.
std::optional<CNotice> CheckPlacement(const CCPlacement& placement) {
    std::string strWhy;
    if (!placement.strAttribute.empty()) {
        if (strWhy = WhyNotACAttribute(placement.strAttribute); !strWhy.empty()) {
            return MakeWarning(kCHeaderErrorCaption,
                               "The text after each array cannot be written into a C file: " +
                                   strWhy + ":\n" + CommentSafe(placement.strAttribute));
        }
    }
    for (const std::string& strInclude : placement.includes) {
        if (strWhy = WhyNotACInclude(strInclude); !strWhy.empty()) {
            return MakeWarning(kCHeaderErrorCaption,
                               "The header to include cannot be written into a C file: " + strWhy +
                                   ":\n" + CommentSafe(strInclude));
        }
    }
    return std::nullopt;
}

}  // namespace

std::string BuildIncludeGuard(std::string_view strHeaderName) {
    std::string guard;
    for (const char c : FileNameOf(strHeaderName)) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            guard.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        } else {
            guard.push_back('_');
        }
    }
    // A guard must start with a letter, and names that start with an
    // underscore and a capital are reserved.
    if (guard.empty() || !IsAsciiLetter(guard[0])) {
        guard.insert(0, "HEADER_");
    }
    return guard;
}

std::optional<CNotice> CheckCHeaderNames(const CProject& project, std::string_view strHeaderName) {
    const std::string guard = BuildIncludeGuard(strHeaderName);
    return CheckArrayNames(project,
                           {kCHeaderErrorCaption, "a C array", "a C header", false,
                            [&guard](std::string_view name) { return WhyNotACName(name, guard); }});
}

namespace {

// The file of the export that a text is: the one header, or the header and
// the source of the split form.
enum class ECFile { Header, Declarations, Definitions };

// The text of one file for the values of a run of the project, kept in store,
// written through write piece by piece. strFileName names the file,
// strHeaderName the header (the guard is made from it). False when the store
// could not give its values back.
bool WriteCFile(const std::function<void(std::string_view)>& write, ECFile file,
                const CFormatSetup& setup, CColumnStore& store, std::string_view strFileName,
                std::string_view strHeaderName) {
    const CFormatOptions& options = setup.options;
    CTextSink sink(write);
    AppendBanner(sink.Text(), setup, store.GetCount(), strFileName);
    const std::string guard = BuildIncludeGuard(strHeaderName);
    if (file == ECFile::Definitions) {
        // The header's declarations give the definitions external linkage
        // in C++ too, and let the compiler hold the two against each other.
        sink.Append("\n#include \"" + PathSeenFrom(strFileName, strHeaderName) + "\"\n");
    } else {
        sink.Append("#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n");
        for (const std::string& strInclude : options.c.includes) {
            sink.Append(CIncludeLine(strInclude));
        }
    }
    bool bRead = true;
    std::size_t c = 0;
    if (file == ECFile::Declarations) {
        sink.Append("\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
        for (const std::size_t f : IncludedFormulae(setup.project)) {
            sink.Append(Declarator("extern const ", *setup.project.m_formulas[f], store.GetCount(),
                                   options) +
                        ";\n");
        }
        sink.Append("\n#ifdef __cplusplus\n}\n#endif\n");
    } else {
        const char* pszStart = file == ECFile::Header ? "static const " : "const ";
        for (const std::size_t f : IncludedFormulae(setup.project)) {
            bRead = bRead &&
                    AppendArray(sink, pszStart, *setup.project.m_formulas[f], store, c++, options);
        }
    }
    if (file != ECFile::Definitions) {
        sink.Append("\n#endif /* " + guard + " */\n");
    }
    sink.Flush();
    return bRead;
}

// The header: its formulae's values are kept as the run commits them (in a
// file of their own beyond a budget), and the text is written once the run
// has ended well, array by array. In the split form the source file is a
// second target, checked, opened and put in its place with the header, the
// source first: a header is never new while its source is old.
class CCHeaderFormat : public CSingleFileFormat {
public:
    explicit CCHeaderFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup),
          m_store(setup.project, IncludedFormulae(setup.project),
                  {setup.options.bUnsigned, setup.options.bSaturate}, FolderPrefixOf(Path()),
                  CXRange::Of(setup.settings).Count()) {}
    bool KeepsValues() const override { return true; }

    std::optional<CNotice> CheckNames() const override {
        if (std::optional<CNotice> refusal = CSingleFileFormat::CheckNames()) {
            return refusal;
        }
        return IsSplit() ? CheckOutputFileName(Source()) : std::nullopt;
    }
    std::optional<CNotice> CheckTargets(const CReadFiles& readFiles) override {
        if (std::optional<CNotice> refusal = CSingleFileFormat::CheckTargets(readFiles)) {
            return refusal;
        }
        if (!IsSplit()) {
            return std::nullopt;
        }
        if (const std::string strRefusal = readFiles.CheckOutput(Source()); !strRefusal.empty()) {
            return MakeWarning(kFileErrorCaption, strRefusal);
        }
        return std::nullopt;
    }
    std::string CheckOpen() override {
        std::string strFailure = CSingleFileFormat::CheckOpen();
        if (strFailure.empty() && IsSplit()) {
            strFailure = OfSource(m_source.Check(Source(), m_setup.settings.m_bOverwrite));
        }
        return strFailure;
    }
    std::string Open() override {
        std::string strFailure = CSingleFileFormat::Open();
        if (strFailure.empty() && IsSplit()) {
            strFailure = OfSource(m_source.Open());
        }
        return strFailure;
    }
    std::string Finish(EFinish finish) override {
        if (IsSplit()) {
            if (finish == EFinish::Keep) {
                if (!WriteCFile([this](std::string_view text) { WriteText(m_source, text); },
                                ECFile::Definitions, m_setup, m_store, Source(), Path())) {
                    m_source.FailWrite(m_store.GetErrno());
                }
                if (std::string strFailure = m_source.Commit(); !strFailure.empty()) {
                    CSingleFileFormat::Finish(EFinish::Discard);
                    return strFailure;
                }
            } else {
                m_source.Abandon();
            }
        }
        return CSingleFileFormat::Finish(finish);
    }
    bool WritesInPlace() const override {
        return CSingleFileFormat::WritesInPlace() || m_source.WritesInPlace();
    }

private:
    bool IsSplit() const { return m_setup.options.c.IsSplit(); }
    const std::string& Source() const { return m_setup.options.c.strSourceFile; }
    // A failure to open the source, which the run follows with the header's
    // name.
    std::string OfSource(const std::string& strFailure) const {
        return strFailure.empty() ? strFailure
                                  : strFailure + "\n" + Source() +
                                        "\nwhich is to define the arrays of the header:";
    }
    std::optional<CNotice> CheckFormulae() const override {
        if (std::optional<CNotice> refusal = CheckPlacement(m_setup.options.c)) {
            return refusal;
        }
        if (IsSplit() && !WritesToDescriptor() && CReadFiles::IsSameFile(Source(), Path())) {
            return MakeWarning(
                kCHeaderErrorCaption,
                "The source file that defines the arrays is the header itself:\n" + Source());
        }
        if (IsSplit()) {
            const std::string strSeen = PathSeenFrom(Source(), Path());
            if (const std::string strWhy = WhyNotACInclude(strSeen); !strWhy.empty()) {
                return MakeWarning(kCHeaderErrorCaption,
                                   "The source file cannot include the header by its name: " +
                                       strWhy + ":\n" + CommentSafe(strSeen));
            }
        }
        return CheckCHeaderNames(m_setup.project, Path());
    }
    void TakeX(const CCommittedX& committed) override {
        if (!m_store.Append(committed)) {
            FailWrite(m_store.GetErrno());
        }
    }
    void WriteTrailer() override {
        if (!WriteCFile([this](std::string_view text) { Write(text); },
                        IsSplit() ? ECFile::Declarations : ECFile::Header, m_setup, m_store, Path(),
                        Path())) {
            FailWrite(m_store.GetErrno());
        }
    }

    CColumnStore m_store;
    COutputTarget m_source;
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeCHeaderFormat(const CFormatSetup& setup) {
    return std::make_unique<CCHeaderFormat>(setup);
}
