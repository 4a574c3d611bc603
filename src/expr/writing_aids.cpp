/*
 * Answers questions about a formula text while it is being typed, when it may still be incomplete.
 * The functions work on characters and positions alone and keep no state between calls. Names go
 * through the same index, and brackets through the same pairing helper, as the language's syntax
 * provides, so what is offered agrees with what a parse would accept.
 */
#include "expr/writing_aids.h"

#include <array>

#include "expr/functions.h"
#include "expr/name_index.h"
#include "expr/syntax.h"
#include "model/text.h"

using namespace expr_syntax;

namespace {

// The built-in words in the case a writer reads best, in the order of the
// Variables help page.
constexpr std::array<std::string_view, 5> kBuiltInWords = {"x", "pi", "xMin", "xMax", "xStep"};

bool IsWordChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// upperName must already be in upper case; only the table's word is folded.
bool IsBuiltInWord(std::string_view upperName) {
    for (const std::string_view word : kBuiltInWords) {
        if (EqualsUpper(word, upperName)) {
            return true;
        }
    }
    return false;
}

bool IsFunctionNameChar(char c) {
    return kFunctionNameChars.find(ToUpper(c)) != std::string_view::npos;
}

}  // namespace

CCompletionPlace FindCompletionPlace(std::string_view text, std::size_t nCursor) {
    nCursor = std::min(nCursor, text.size());
    std::size_t nBegin = nCursor;
    while (nBegin > 0 && IsWordChar(text[nBegin - 1])) {
        --nBegin;
    }
    std::size_t nEnd = nCursor;
    while (nEnd < text.size() && IsWordChar(text[nEnd])) {
        ++nEnd;
    }
    CCompletionPlace place{CCompletionPlace::EKind::None, nBegin, nEnd};
    // The '%' is tested first, so a name that starts with a digit still completes as a reference.
    // In "sin(%Sp" with the cursor at 7, the word runs from 5 to 7 and the '%' stands at 4. The
    // test for an empty word below must come before text[nBegin] is read, as nBegin may be the
    // text's end.
    if (nBegin > 0 && text[nBegin - 1] == '%') {
        place.kind = CCompletionPlace::EKind::Reference;
    } else if (nBegin == nEnd || !(IsDigit(text[nBegin]) || text[nBegin] == '_')) {
        // A '.' before the word makes it part of a number, as in "1.e".
        if (nBegin == 0 || text[nBegin - 1] != '.') {
            place.kind = CCompletionPlace::EKind::Function;
        }
    }
    return place;
}

std::vector<std::string> ListReferenceNames(const CProject& project, std::uint32_t nNumber) {
    // A formula is offered where a reference by its name finds it, as the
    // parser resolves references.
    const CNameIndex index(project);
    std::vector<std::string> names;
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const std::string upper = ToUpperAscii(formulas[k]->m_strName);
        // With formulae 1 "A", 2 "a" and 3 "B" and nNumber 3, only "a" is listed: it hides "A",
        // and "B" is not numbered below 3.
        if (!upper.empty() && !IsBuiltInWord(upper) && index.Find(upper, nNumber) == k) {
            names.push_back(formulas[k]->m_strName);
        }
    }
    names.insert(names.end(), kBuiltInWords.begin(), kBuiltInWords.end());
    return names;
}

std::vector<CFunctionSignature> ListFunctionSignatures() {
    std::vector<CFunctionSignature> signatures;
    for (const CFunction& function : GetFunctionTable()) {
        const std::string strName = ToLowerAscii(function.name);
        signatures.push_back({strName, strName + "(" + std::string(function.arguments) + ")"});
    }
    return signatures;
}

std::optional<std::size_t> FindMatchingBracket(std::string_view text, std::size_t nPos) {
    if (nPos >= text.size() || (text[nPos] != '(' && text[nPos] != ')')) {
        return std::nullopt;
    }
    std::vector<std::size_t> close;
    std::vector<std::size_t> open;
    FindClosingBrackets(text, close, open);
    if (text[nPos] == '(') {
        return close[nPos] == std::string_view::npos ? std::nullopt : std::optional(close[nPos]);
    }
    // A ')' closes at most one '(', so the first hit is the only one. In "((a)" the ')' at 3 leads
    // to 1, while the '(' at 0 has no partner.
    for (std::size_t i = 0; i < nPos; ++i) {
        if (close[i] == nPos) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<CTextSpan> FindCallNameAt(std::string_view text, std::size_t nPos) {
    if (nPos >= text.size() || !IsFunctionNameChar(text[nPos])) {
        return std::nullopt;
    }
    std::size_t nBegin = nPos;
    while (nBegin > 0 && IsFunctionNameChar(text[nBegin - 1])) {
        --nBegin;
    }
    std::size_t nEnd = nPos + 1;
    while (nEnd < text.size() && IsFunctionNameChar(text[nEnd])) {
        ++nEnd;
    }
    // For "sin(x)" any position from 0 to 2 gives the span from 0 of length 3; the x at 4 is
    // followed by ')' and gives none.
    if (nEnd == text.size() || text[nEnd] != '(') {
        return std::nullopt;
    }
    return CTextSpan{nBegin, nEnd - nBegin};
}
