#include "expr/references.h"

#include <array>

#include "expr/syntax.h"
#include "model/text.h"

namespace {

using namespace expr_syntax;

// The words a reference names before any formula, upper case.
constexpr std::array<std::string_view, 5> kBuiltInWords = {"X", "PI", "XMIN", "XMAX", "XSTEP"};

// The arguments of the call t (a slice of whole), as slices of t, or none
// when the language refuses the call before it evaluates them. upper is
// whole with a-z turned into A-Z; close is FindClosingBrackets of whole: the
// walk jumps over every bracketed part, so that each character of whole is
// looked at on one level only.
std::vector<std::string_view> CallArguments(std::string_view whole, std::string_view upper,
                                            std::string_view t,
                                            const std::vector<std::size_t>& close) {
    const std::size_t nName =
        FilterPrefix(upper.substr(static_cast<std::size_t>(t.data() - whole.data()), t.size()),
                     kFunctionNameChars)
            .size();
    if (nName == t.size() || t[nName] != '(' || t.back() != ')') {
        return {};
    }
    const std::string_view a = t.substr(nName + 1, t.size() - nName - 2);
    std::vector<std::string_view> arguments;
    if (a.empty()) {
        return arguments;
    }
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == ',') {
            if (arguments.size() + 1 == static_cast<std::size_t>(kMaxArguments)) {
                return {};  // a tenth comma: too many parameters
            }
            arguments.push_back(a.substr(nStart, i - nStart));
            nStart = i + 1;
        } else if (a[i] == '(') {
            const std::size_t nClose = CloseWithin(close, whole, a, i);
            if (nClose == std::string_view::npos) {
                break;  // the rest lies inside this bracket: no comma splits it
            }
            i = nClose;
        } else if (a[i] == ')') {
            return {};  // closes more than was opened
        }
    }
    arguments.push_back(a.substr(nStart));
    return arguments;
}

// The text that the reference span of text stands for, without the '%'.
std::string_view NameOf(std::string_view text, const CReferenceSpan& span) {
    return text.substr(span.nOffset + 1, span.nLength - 1);
}

}  // namespace

std::vector<CReferenceSpan> FindReferences(std::string_view text) {
    std::vector<CReferenceSpan> spans;
    std::vector<std::size_t> close;
    std::vector<std::size_t> open;
    FindClosingBrackets(text, close, open);
    const std::string upper = ToUpperAscii(text);
    // Slices still to look at, the last first; no recursion, so that no
    // nesting depth can exhaust the stack.
    std::vector<std::string_view> pending{text};
    while (!pending.empty()) {
        const std::string_view t = TrimView(pending.back());
        pending.pop_back();
        if (t.empty()) {
            continue;
        }
        const char c = t[0];
        if (c == '%') {
            spans.push_back({static_cast<std::size_t>(t.data() - text.data()), t.size()});
        } else if (IsDigit(c) || c == '.' || (c == '-' && !(t.size() >= 2 && t[1] == '('))) {
            continue;  // a number
        } else if (kFunctionStartChars.find(c) != std::string_view::npos) {
            const std::vector<std::string_view> arguments = CallArguments(text, upper, t, close);
            pending.insert(pending.end(), arguments.rbegin(), arguments.rend());
        }
    }
    return spans;
}

const CFormula* ResolveReference(const CProject& project, std::string_view name,
                                 std::uint32_t nNumber, const CFormula* pRenamed,
                                 std::string_view strRenamedName) {
    const std::string upper = ToUpperAscii(name);
    for (std::string_view word : kBuiltInWords) {
        if (upper == word) {
            return nullptr;
        }
    }
    const CFormula* pFound = nullptr;
    for (const auto& pFormula : project.m_formulas) {
        const std::string_view formulaName =
            pFormula.get() == pRenamed ? strRenamedName : std::string_view(pFormula->m_strName);
        if (pFormula->m_nId < nNumber && EqualsUpper(formulaName, upper)) {
            pFound = pFormula.get();
        }
    }
    return pFound;
}

std::vector<CReferenceChange> FindRenamedReferences(const CProject& project,
                                                    const CFormula& renamed,
                                                    std::string_view strOldName) {
    const std::string strNewReference = "%" + renamed.m_strName;
    std::vector<CReferenceChange> changes;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula || pFormula.get() == &renamed) {
            continue;  // a file name is no expression
        }
        const std::string& text = pFormula->m_strExpression;
        const std::uint32_t nNumber = pFormula->m_nId;
        std::string strChanged;
        std::size_t nCopied = 0;
        bool bChanged = false;
        for (const CReferenceSpan& span : FindReferences(text)) {
            const std::string_view name = NameOf(text, span);
            const bool bLedThere =
                ResolveReference(project, name, nNumber, &renamed, strOldName) == &renamed;
            if (!bLedThere || ResolveReference(project, name, nNumber) == &renamed ||
                ResolveReference(project, renamed.m_strName, nNumber) != &renamed) {
                continue;
            }
            strChanged.append(text, nCopied, span.nOffset - nCopied);
            strChanged += strNewReference;
            nCopied = span.nOffset + span.nLength;
            bChanged = true;
        }
        if (bChanged) {
            strChanged.append(text, nCopied, std::string::npos);
            changes.push_back({pFormula.get(), std::move(strChanged)});
        }
    }
    return changes;
}

CNotice MakeRenameReferencesQuestion(std::size_t nFormulae, std::string_view strOldName,
                                     std::string_view strNewName) {
    const std::string strOld = "%" + std::string(strOldName);
    const std::string strNew = "%" + std::string(strNewName);
    std::string strText =
        nFormulae == 1 ? "1 later formula refers to " + strOld + ". Change it to " + strNew + "?"
                       : std::to_string(nFormulae) + " later formulae refer to " + strOld +
                             ". Change them to " + strNew + "?";
    return {CNotice::Kind::Question, "Rename References...", std::move(strText)};
}

void ApplyReferenceChanges(const std::vector<CReferenceChange>& changes) {
    for (const CReferenceChange& change : changes) {
        change.pFormula->m_strExpression = change.strExpression;
    }
}
