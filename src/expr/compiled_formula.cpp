#include "expr/compiled_formula.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "expr/syntax.h"
#include "model/text.h"

// The compiler walks a text the way CEvaluator::Evaluate does, level by
// level, with the same character sets, trimming, splitting and lookups. At
// every point where the evaluator would record an error that does not depend
// on a value (a bad number, an unknown reference, a bracket, too many
// arguments, a function that takes no such count, nesting past the limit) it
// gives up, and the whole text is left to the evaluator. Where the evaluator
// would stop walking without an error (a '(' not closed within an argument
// list) it gives up too: doing so is never wrong, only slower.

using namespace expr_syntax;

class CCompiledFormula::CCompiler {
public:
    CCompiler(const CProject& project, const CProjectSettings& settings, std::string_view whole,
              std::uint32_t nNumber, std::vector<CNode>& nodes)
        : m_project(project),
          m_settings(settings),
          m_whole(whole),
          m_nNumber(nNumber),
          m_nodes(nodes) {
        std::vector<size_t> open;
        FindClosingBrackets(whole, m_close, open);
    }

    // Appends the nodes of text, a slice of the whole text, nested within
    // nDepth calls. False when the text is not compiled.
    bool Compile(std::string_view text, int nDepth) {
        const std::string_view t = TrimView(text);
        if (t.empty()) {
            return false;
        }
        const char c = t[0];
        if (c == '%') {
            return CompileReference(t);
        }
        if (IsDigit(c) || c == '.' || (c == '-' && !(t.size() >= 2 && t[1] == '('))) {
            return CompileNumber(t);
        }
        if (kFunctionStartChars.find(c) != std::string_view::npos) {
            return CompileCall(t, nDepth);
        }
        return false;
    }

private:
    // The built-in words first, then the last formula in list order with a
    // smaller number and the name. The range texts cannot change during a
    // run, so their values are taken once.
    bool CompileReference(std::string_view t) {
        const std::string r = ToUpperAscii(t.substr(1));
        CNode node;
        if (r == "X") {
            node.kind = Kind::X;
        } else if (r == "PI") {
            node.dValue = kPi;
        } else if (r == "XMIN") {
            node.dValue = static_cast<double>(ConvertRangeText(m_settings.m_strRangeStart));
        } else if (r == "XMAX") {
            node.dValue = static_cast<double>(ConvertRangeText(m_settings.m_strRangeEnd));
        } else if (r == "XSTEP") {
            node.dValue = static_cast<double>(ConvertRangeText(m_settings.m_strRangeStep));
        } else {
            const CFormula* pFound = nullptr;
            for (const auto& pFormula : m_project.m_formulas) {
                if (pFormula->m_nId < m_nNumber && EqualsUpper(pFormula->m_strName, r)) {
                    pFound = pFormula.get();
                }
            }
            if (pFound == nullptr) {
                return false;
            }
            node.kind = Kind::Reference;
            node.pFormula = pFound;
        }
        m_nodes.push_back(node);
        return true;
    }

    // Only a number made of number characters alone (after an optional
    // '-') with at most one point is clean.
    bool CompileNumber(std::string_view t) {
        const size_t nSign = t[0] == '-' ? 1 : 0;
        if (nSign + PrefixLength(t.substr(nSign), kNumberChars) < t.size() ||
            std::count(t.begin(), t.end(), '.') > 1) {
            return false;
        }
        CNode node;
        node.dValue = ParseDecimalPrefix(t);
        m_nodes.push_back(node);
        return true;
    }

    bool CompileCall(std::string_view t, int nDepth) {
        const size_t nName = PrefixLength(t, kFunctionNameChars, true);
        if (nName == t.size() || t[nName] != '(' || t.back() != ')') {
            return false;
        }
        const std::string_view a = t.substr(nName + 1, t.size() - nName - 2);
        std::array<std::string_view, kMaxArguments> arguments;
        int nCount = 0;
        if (!a.empty()) {
            size_t nStart = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                switch (a[i]) {
                    case ',':
                        if (nCount == kMaxArguments - 1) {
                            return false;
                        }
                        arguments[nCount++] = a.substr(nStart, i - nStart);
                        nStart = i + 1;
                        break;
                    case '(': {
                        const size_t nClose = CloseOf(a, i);
                        if (nClose == std::string_view::npos) {
                            return false;
                        }
                        i = nClose;
                        break;
                    }
                    case ')':
                        return false;
                    default:
                        break;
                }
            }
            arguments[nCount++] = a.substr(nStart);
        }
        if (nCount > 0 && nDepth >= CEvaluator::kMaxDepth) {
            return false;
        }
        const CFunction* pFunction = FindFunction(ToUpperAscii(t.substr(0, nName)), nCount);
        if (pFunction == nullptr) {
            return false;
        }
        for (int i = 0; i < nCount; ++i) {
            if (!Compile(arguments[i], nDepth + 1)) {
                return false;
            }
        }

        CNode node;
        node.kind = Kind::Call;
        node.nArgs = nCount;
        node.pFunction = pFunction;
        m_nodes.push_back(node);
        return true;
    }

    // The offset within slice of the ')' that closes the '(' at offset i of
    // slice, or npos when it is not closed within slice.
    size_t CloseOf(std::string_view slice, size_t i) const {
        return CloseWithin(m_close, m_whole, slice, i);
    }

    const CProject& m_project;
    const CProjectSettings& m_settings;
    std::string_view m_whole;
    std::uint32_t m_nNumber;
    std::vector<CNode>& m_nodes;
    std::vector<size_t> m_close;
};

CCompiledFormula CCompiledFormula::Compile(const CProject& project,
                                           const CProjectSettings& settings,
                                           const CFormula& formula) {
    CCompiledFormula compiled;
    compiled.m_strText = formula.m_strExpression;
    compiled.m_nNumber = formula.m_nId;
    CCompiler compiler(project, settings, compiled.m_strText, compiled.m_nNumber, compiled.m_nodes);
    if (!compiler.Compile(compiled.m_strText, 0)) {
        compiled.m_nodes.clear();
        return compiled;
    }
    compiled.m_bCompiled = true;
    size_t nHeight = 0;
    size_t nMaxHeight = 0;
    for (const CNode& node : compiled.m_nodes) {
        nHeight =
            node.kind == Kind::Call ? nHeight - static_cast<size_t>(node.nArgs) + 1 : nHeight + 1;
        nMaxHeight = std::max(nMaxHeight, nHeight);
    }
    compiled.m_stack.resize(nMaxHeight);
    return compiled;
}

// A call made while the error flag is already set does nothing in the
// reference, and a failing operation needs its message: both are left to it.
double CCompiledFormula::Evaluate(CEvaluator& reference, std::int32_t x) {
    if (!m_bCompiled || reference.HasError()) {
        return reference.Evaluate(m_strText, x, m_nNumber);
    }
    double* const pStack = m_stack.data();
    size_t nHeight = 0;
    for (const CNode& node : m_nodes) {
        switch (node.kind) {
            case Kind::Constant:
                pStack[nHeight++] = node.dValue;
                break;
            case Kind::X:
                pStack[nHeight++] = static_cast<double>(x);
                break;
            case Kind::Reference:
                pStack[nHeight++] = node.pFormula->m_dValue;
                break;
            case Kind::Call: {
                nHeight -= static_cast<size_t>(node.nArgs);
                const CFunctionResult result =
                    node.pFunction->pfnApply(pStack + nHeight, node.nArgs);
                if (result.pszFailure != nullptr) {
                    return reference.Evaluate(m_strText, x, m_nNumber);
                }
                pStack[nHeight++] = result.dValue;
                break;
            }
        }
    }
    return pStack[0];
}
