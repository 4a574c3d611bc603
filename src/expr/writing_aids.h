// What the formula field offers while a formula is written: the word that
// completion replaces at the cursor and what it offers there, the bracket
// that matches another, and the function whose name stands at a place. All
// of it reads the text as the language does (its character sets and its
// reference rules), without evaluating anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/program.h"
#include "model/project.h"

// The word at a cursor that a completion replaces.
struct CCompletionPlace {
    enum class EKind {
        None,       // nothing completes here (inside a number, say)
        Reference,  // the name after a '%'
        Function,   // the name of a call
    };
    EKind kind = EKind::None;
    // The word: from nBegin up to nEnd, the cursor somewhere in between.
    // For a reference it starts after the '%'.
    std::size_t nBegin = 0;
    std::size_t nEnd = 0;
};

// The word around nCursor (a position between characters, 0 to the text's
// length): the letters, digits and underscores before and after it. After a
// '%' it is a reference; otherwise, when it is empty or starts with a letter,
// the name of a call; a word that starts with a digit or a '.' (a number)
// completes nothing.
CCompletionPlace FindCompletionPlace(std::string_view text, std::size_t nCursor);

// The names a reference in the formula numbered nNumber can reach: the
// formulae that it sees (numbered below it, in list order; of several with
// one name in any letter case the one a reference finds), and then the
// built-in words x, pi, xMin, xMax and xStep. A formula that a built-in word
// hides is left out, as a reference can never reach it.
std::vector<std::string> ListReferenceNames(const CProject& project, std::uint32_t nNumber);

// One built-in function as a writer reads it.
struct CFunctionSignature {
    std::string strName;  // as it is written: "sin", "+"
    std::string strText;  // with its arguments: "sin(a)", "^(base, exponent)"
};
// Every built-in function, in the order of the function table.
std::vector<CFunctionSignature> ListFunctionSignatures();

// The position of the bracket that matches the one at nPos: the ')' that
// closes a '(' there, or the '(' that a ')' there closes; none when nPos
// holds no bracket or its partner is missing.
std::optional<std::size_t> FindMatchingBracket(std::string_view text, std::size_t nPos);

// The name of the call whose name holds the character at nPos: a run of
// function name characters followed by '('. Its span, or none.
std::optional<CTextSpan> FindCallNameAt(std::string_view text, std::size_t nPos);
