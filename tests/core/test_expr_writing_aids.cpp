// What the formula field offers while a formula is written: the word that a
// completion replaces, the names and functions it offers, the matching
// bracket and the function name at a place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/writing_aids.h"
#include "test_expr_support.h"

namespace {

using EKind = CCompletionPlace::EKind;

TEST(CompletionPlace, IsTheWordAtTheCursorAfterAPercentOrStartingWithALetter) {
    const struct {
        const char* pszText;
        std::size_t nCursor;
        // None still comes with a checked span: in "1.e" the word is the lone e, 2 to 3, and the
        // number before it keeps it from being a function name although it is a letter.
        EKind kind;
        std::size_t nBegin;
        // One past the word's last character, so an empty word has nBegin equal to nEnd, as 1 and
        // 1 just after a lone percent sign.
        std::size_t nEnd;
    } cases[] = {
        {"%", 1, EKind::Reference, 1, 1},
        {"+(%x", 4, EKind::Reference, 3, 4},
        {"+(%xM, 1)", 4, EKind::Reference, 3, 5},  // the whole word is replaced
        {"s", 1, EKind::Function, 0, 1},
        {"*(2, sq", 7, EKind::Function, 5, 7},
        {"*(2, ", 5, EKind::Function, 5, 5},
        {"12", 2, EKind::None, 0, 2},
        {"1.e", 3, EKind::None, 2, 3},
        {"+(1, 2)", 7, EKind::Function, 7, 7},
    };
    for (const auto& c : cases) {
        const CCompletionPlace place = FindCompletionPlace(c.pszText, c.nCursor);
        EXPECT_EQ(place.kind, c.kind) << c.pszText;
        EXPECT_EQ(place.nBegin, c.nBegin) << c.pszText;
        EXPECT_EQ(place.nEnd, c.nEnd) << c.pszText;
    }
}

TEST(ReferenceNames, AreTheFormulaeAReferenceReachesThenTheBuiltInWords) {
    CProject project = CProject::MakeEmpty(100);
    AddStub(project, {1, "Speed", 0});
    AddStub(project, {2, "x", 0});      // hidden by the built-in word
    AddStub(project, {3, "SPEED", 0});  // the one %speed finds
    AddStub(project, {4, "Angle", 0});
    AddStub(project, {5, "Later", 0});
    // Asked for formula 5, the list stops at formula 4, so Later stays out. Speed and SPEED differ
    // only in case and give one entry, in the spelling of the later one; x appears once, among the
    // built-in words.
    EXPECT_EQ(ListReferenceNames(project, 5),
              (std::vector<std::string>{"SPEED", "Angle", "x", "pi", "xMin", "xMax", "xStep"}));
    // No formula has a number below 1, which leaves the built-in words alone.
    EXPECT_EQ(ListReferenceNames(project, 1),
              (std::vector<std::string>{"x", "pi", "xMin", "xMax", "xStep"}));
}

TEST(FunctionSignatures, NameEveryFunctionWithItsArguments) {
    std::vector<std::string> texts;
    for (const CFunctionSignature& signature : ListFunctionSignatures()) {
        texts.push_back(signature.strText);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the text must open with the name and its bracket.
        EXPECT_EQ(signature.strText.rfind(signature.strName + "(", 0), 0u);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"+(a, b, ...)", "-(a, b, ...)", "*(a, b, ...)",
                                               "/(a, b, ...)", "^(base, exponent)", "!(n)",
                                               "sin(a)", "cos(a)", "tan(a)", "sqrt(a)"}));
}

TEST(MatchingBracket, IsThePartnerOfTheBracketAtAPlace) {
    const std::string text = "*(2, sin(%x)) )(";
    EXPECT_EQ(FindMatchingBracket(text, 1), 12u);
    EXPECT_EQ(FindMatchingBracket(text, 12), 1u);
    EXPECT_EQ(FindMatchingBracket(text, 8), 11u);
    EXPECT_EQ(FindMatchingBracket(text, 11), 8u);
    EXPECT_EQ(FindMatchingBracket(text, 14), std::nullopt);  // closes nothing
    EXPECT_EQ(FindMatchingBracket(text, 15), std::nullopt);  // never closed
    EXPECT_EQ(FindMatchingBracket(text, 3), std::nullopt);   // no bracket
    // The text has 16 characters, so 99 lies past its end and must give no match.
    EXPECT_EQ(FindMatchingBracket(text, 99), std::nullopt);
}

TEST(CallName, IsTheNameBeforeABracket) {
    const std::string text = "*(2, sqrt(-(%x, 1)), sin)";
    EXPECT_EQ(FindCallNameAt(text, 0), (CTextSpan{0, 1}));
    // A span holds a start and a length, unlike the end offset of a completion place: sqrt starts
    // at 5 and is 4 long, and place 7 lies inside it.
    EXPECT_EQ(FindCallNameAt(text, 7), (CTextSpan{5, 4}));
    EXPECT_EQ(FindCallNameAt(text, 10), (CTextSpan{10, 1}));
    EXPECT_EQ(FindCallNameAt(text, 13), std::nullopt);  // the x of %x
    EXPECT_EQ(FindCallNameAt(text, 22), std::nullopt);  // sin without a call
    EXPECT_EQ(FindCallNameAt(text, 3), std::nullopt);
}

}  // namespace
