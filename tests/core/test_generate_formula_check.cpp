// Where formulae fail in their texts: the span the core gives each failure
// (with the language's own message, and the X of a run), the formulae that
// fail in a project, and the note the formula field shows.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expr/evaluator.h"
#include "generate/formula_check.h"
#include "support/formulae.h"

namespace {

CProjectSettings Range(const std::string& strStart = "0", const std::string& strEnd = "10") {
    return MakeSettings(kFormatAsm, "unused.inc", strStart, strEnd);
}

CFormulaCheck CheckOne(const std::string& strText, int nDataSize = kDataSizeWord,
                       const CProjectSettings& settings = Range()) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "f", strText, nDataSize);
    return CheckFormulae(project, settings, {}, nullptr);
}

struct SpanCase {
    const char* pszText;
    std::size_t nBegin;
    const char* pszSpan;  // the text the span covers; empty for a place
    std::int32_t x = 0;   // where it fails
    bool bTextFailure = true;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << '"' << c.pszText << '"';
}

class FailureSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(FailureSpan, IsThePartOfTheTextTheLanguagesMessageBelongsTo) {
    const SpanCase& c = GetParam();
    const std::string strText = c.pszText;
    const CFormulaCheck check = CheckOne(strText);
    ASSERT_EQ(check.failures.size(), 1u);
    const CEvaluationFailure& failure = check.failures[0];
    EXPECT_EQ(failure.nFormula, 0u);
    EXPECT_EQ(failure.x, c.x);
    EXPECT_EQ(failure.bTextFailure, c.bTextFailure);
    EXPECT_EQ(failure.span.nBegin, c.nBegin);
    EXPECT_EQ(strText.substr(failure.span.nBegin, failure.span.nLength), c.pszSpan);
    EXPECT_FALSE(check.bCompleted);

    // The message is the one an evaluation at that X gives, unchanged.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "f", strText);
    const CProjectSettings settings = Range();
    CEvaluator evaluator(project, settings);
    evaluator.Evaluate(strText, c.x, project.m_formulas[0]->m_nId);
    EXPECT_EQ(failure.strMessage, project.m_strError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FailureSpan,
    ::testing::Values(
        // A missing comma makes the reference read "%pi 128".
        SpanCase{"*(127, sin(*(%x, /(%pi 128))))", 19, "%pi 128"},
        // A missing ')': the place after the innermost call that lacks it.
        SpanCase{"*(127, sin(*(%x, /(%pi, 128)))", 27, ""}, SpanCase{"sin(1", 5, ""},
        // Missing expressions: the place between the commas, the blanks.
        SpanCase{"+(1,,2)", 4, ""}, SpanCase{"sin( )", 4, " "}, SpanCase{"", 0, ""},
        // An unknown function, and a known one with the wrong count: the call.
        SpanCase{"+(1, log(2))", 5, "log(2)"}, SpanCase{"+(%x, sin(1, 2))", 6, "sin(1, 2)"},
        SpanCase{"*(2, 1.5.0)", 5, "1.5.0"}, SpanCase{"+(3, 12a)", 5, "12a"},
        SpanCase{"-(%x, %speed)", 6, "%speed"}, SpanCase{"+(1, (2))", 5, "(2)"},
        // Where the '(' belongs after a name.
        SpanCase{"+(1, sin (1))", 8, " "}, SpanCase{"+(2, cos)", 8, ""},
        SpanCase{"+(1,2,3,4,5,6,7,8,9,10,11)", 22, ","}, SpanCase{"+(1),(2)", 3, ")"},
        // Calls that fail at some X: the innermost call that stops it.
        SpanCase{"/(100, -(%x, 3))", 0, "/(100, -(%x, 3))", 3, false},
        SpanCase{"sin(+(1, /(2, -(%x, 2))))", 9, "/(2, -(%x, 2))", 2, false},
        // The failure comes after a sound part of the text.
        SpanCase{"+(%x, sqrt(-(5, %x)))", 6, "sqrt(-(5, %x))", 6, false},
        SpanCase{"+(*(%x, 2), foo(%x))", 12, "foo(%x)"},
        // Text after a complete call, where its ')' should have ended it.
        SpanCase{"sin(%x)1", 7, "1"}, SpanCase{"+(1, cos(%x) 12)", 13, "12"}));

// A call whose ')' is missing marks its '(' too, which has no partner; the
// note gives both. Other failures mark one part.
TEST(FormulaFailures, AMissingCloseBracketMarksTheOpenBracketWithoutPartner) {
    struct CCase {
        const char* pszText;
        std::optional<std::size_t> nBracket;
    };
    const CCase cases[] = {
        {"sin(1", 3},
        {"*(127, sin(*(%x, /(%pi, 128)))", 18},
        {"+(1, sin(+(2, 3)", 8},
        {"sin(%x)1", std::nullopt},
        {"+(1, log(2))", std::nullopt},
        {"+(1,,2)", std::nullopt},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "f", c.pszText);
        const CFormulaCheck check = CheckFormulae(project, Range(), {}, nullptr);
        const CFormulaNote note = DescribeFormulaCheck(check, project, 0);
        ASSERT_TRUE(note.span.has_value());
        if (c.nBracket) {
            ASSERT_TRUE(note.bracket.has_value());
            EXPECT_EQ(*note.bracket, (CTextSpan{*c.nBracket, 1}));
        } else {
            EXPECT_FALSE(note.bracket.has_value());
        }
    }
}

TEST(FormulaFailures, AreTheRunsFailureAndEveryTextTheLanguageRejects) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "/(1, -(%x, 0))");
    AddExpression(project, "b", "+(%a, 1)");
    AddExpression(project, "c", "+(%a, %later)");
    AddExpression(project, "later", "%x");
    const CFormulaCheck check = CheckFormulae(project, Range("0", "8"), {}, nullptr);
    ASSERT_EQ(check.failures.size(), 2u);
    EXPECT_EQ(check.failures[0].nFormula, 0u);
    EXPECT_EQ(check.failures[0].x, 0);
    EXPECT_FALSE(check.failures[0].bTextFailure);
    // c refers to a formula after it: its text fails wherever it is reached.
    EXPECT_EQ(check.failures[1].nFormula, 2u);
    EXPECT_TRUE(check.failures[1].bTextFailure);
    EXPECT_EQ(check.failures[1].x, 0);
    EXPECT_EQ(check.failures[1].strMessage,
              "Reference to either a) an unexisting formula, or b) a later formula:\n%later");

    // b does not fail itself: the run stopped in a, so its field says nothing.
    EXPECT_EQ(DescribeFormulaCheck(check, project, 1).strText, "");
    EXPECT_FALSE(DescribeFormulaCheck(check, project, 1).span);
}

// A check for one formula's note gives that formula the note a check of
// every formula gives it: its own failure at the run's X or in its text,
// with its bracket, the range of its values, or nothing when the run stopped
// elsewhere; and its failures are only its own.
TEST(FormulaFailures, ACheckForOneFormulaGivesItTheNoteOfAWholeCheck) {
    const std::vector<std::vector<std::string>> projects = {
        {"/(1, -(%x, 0))", "+(%a, 1)", "+(%a, %later)", "%x"},
        {"sin(%x)", "+(%a, 1", "*(%b, 2)", "%x"},
        {"%x", "+(%a, 1)", "/(1, -(%x, 3))", "*(%a, 300)"},
        {"%x", "+(%a, 1)", "*(%b, 70000)", "-(%c)"},
    };
    const char* const names[] = {"a", "b", "c", "later"};
    for (const std::vector<std::string>& texts : projects) {
        CProject project = CProject::MakeEmpty();
        for (std::size_t k = 0; k < texts.size(); ++k) {
            AddExpression(project, names[k], texts[k]);
        }
        AddFileInput(project, "file", "missing.bin");
        const CFormulaCheck whole = CheckFormulae(project, Range("0", "8"), {}, nullptr);
        for (std::size_t k = 0; k < project.m_formulas.size(); ++k) {
            SCOPED_TRACE(texts[0] + " ... formula " + std::to_string(k));
            const CFormulaCheck one = CheckFormulae(project, Range("0", "8"), {}, nullptr, k);
            const CFormulaNote wholeNote = DescribeFormulaCheck(whole, project, k);
            const CFormulaNote oneNote = DescribeFormulaCheck(one, project, k);
            EXPECT_EQ(oneNote.strText, wholeNote.strText);
            EXPECT_EQ(oneNote.span, wholeNote.span);
            EXPECT_EQ(oneNote.bracket, wholeNote.bracket);
            for (const CEvaluationFailure& failure : one.failures) {
                EXPECT_EQ(failure.nFormula, k);
            }
        }
    }
}

// A formula's note depends on formulae it never reads: one that fails
// anywhere in the range, before or after it in the list, or one that reads it
// and fails on its values, stops the run, and the note then says nothing. A
// check of the formula and what it reads alone would miss this.
TEST(FormulaFailures, ANoteSaysNothingWhenAFormulaItDoesNotReadStopsTheRun) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> formulae;  // name, text
        std::size_t nEdited;
        const char* pszNote;
    };
    const std::vector<Case> cases = {
        {{{"u", "/(1, -(%x, 3))"}, {"e", "*(%x, 2)"}}, 1, ""},
        {{{"e", "*(%x, 2)"}, {"u", "/(1, -(%x, 3))"}}, 0, ""},
        {{{"e", "*(%x, 2)"}, {"r", "/(1, -(%e, 6))"}}, 0, ""},
        {{{"e", "*(%x, 2)"}, {"u", "/(1, +(%x, 1))"}}, 0, "ok: values from 0 to 18"},
    };
    for (const Case& c : cases) {
        CProject project = CProject::MakeEmpty();
        for (const auto& [strName, strText] : c.formulae) {
            AddExpression(project, strName, strText);
        }
        SCOPED_TRACE(c.formulae[0].second + ", " + c.formulae[1].second);
        const CFormulaCheck whole = CheckFormulae(project, Range(), {}, nullptr);
        const CFormulaCheck one = CheckFormulae(project, Range(), {}, nullptr, c.nEdited);
        EXPECT_EQ(DescribeFormulaCheck(whole, project, c.nEdited).strText, c.pszNote);
        EXPECT_EQ(DescribeFormulaCheck(one, project, c.nEdited).strText, c.pszNote);
    }
}

TEST(FormulaFailures, GiveTheFirstFailingXOfALongRangeAsTheRunFindsIt) {
    const CFormulaCheck check =
        CheckOne("+(1, /(1, -(%x, 150001)))", kDataSizeWord, Range("0", "300000"));
    ASSERT_EQ(check.failures.size(), 1u);
    EXPECT_EQ(check.failures[0].x, 150001);
    EXPECT_EQ(check.failures[0].span, (CTextSpan{5, 19}));
}

TEST(FormulaFailures, CountEveryFormulaAsIncludedAndIgnoreTheFormat) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "9lives", "/(1, -(%x, 2))", kDataSizeByte,
                  kByteOrderLeastSignificantFirst, false);
    CProjectSettings settings = Range();
    settings.m_nFormat = kFormatPov;  // would refuse the name
    const CFormulaCheck check = CheckFormulae(project, settings, {}, nullptr);
    ASSERT_EQ(check.failures.size(), 1u);
    EXPECT_EQ(check.failures[0].x, 2);
}

TEST(FormulaFailures, ACancelledCheckReportsNothing) {
    const std::atomic<bool> bCancel{true};
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "f", "/(1, -(%x, 2))");
    const CFormulaCheck check = CheckFormulae(project, Range(), {}, &bCancel);
    EXPECT_TRUE(check.bCancelled);
    EXPECT_TRUE(check.failures.empty());
    EXPECT_FALSE(check.bCompleted);
}

TEST(FormulaNote, SaysWhereInPlainWords) {
    const struct {
        const char* pszText;
        int nDataSize;
        const char* pszNote;
    } cases[] = {
        {"*(127, sin(*(%x, /(%pi 128))))", kDataSizeByte,
         "At column 20: Reference to either a) an unexisting formula, or b) a later formula: "
         "%pi 128"},
        {"/(100, -(%x, 3))", kDataSizeWord, "At X = 3: Divide by zero error! /(100, -(%x, 3))"},
        {"*(127, sin(*(%x, /(%pi, 4))))", kDataSizeByte, "ok: values from -127 to 127"},
        {"-(*(%x, 0.5), 0.9)", kDataSizeByte, "ok: values from 0 to 3"},
        {"*(%x, 100)", kDataSizeByte, "ok: values from 0 to 900 (more than a byte holds)"},
        {"-(0, *(%x, 5000))", kDataSizeWord,
         "ok: values from -45000 to 0 (more than a word holds)"},
        // 0 to 252 fits a byte read unsigned, and the formula's is signed.
        {"*(%x, 28)", kDataSizeByte,
         "ok: values from 0 to 252 (more than a signed byte holds; they all fit unsigned: set "
         "Unsigned)"},
        {"sqrt(-(0, %x))", kDataSizeByte,
         "At X = 1: Square root function called with "
         "argument less than zero! sqrt(-(0, %x))"},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "f", c.pszText, c.nDataSize);
        const CFormulaCheck check = CheckFormulae(project, Range(), {}, nullptr);
        const CFormulaNote note = DescribeFormulaCheck(check, project, 0);
        EXPECT_EQ(note.strText, c.pszNote) << c.pszText;
        EXPECT_EQ(note.span.has_value(), check.failures.size() == 1) << c.pszText;
    }
}

TEST(FormulaNote, FollowsTheFormulasIntegerSettings) {
    const struct {
        const char* pszText;
        bool bSigned;
        int nBits;
        ERounding eRounding;
        const char* pszNote;
    } cases[] = {
        {"*(%x, 28)", false, kAllBits, ERounding::TowardZero, "ok: values from 0 to 252"},
        {"-(*(%x, 10), 100)", false, kAllBits, ERounding::TowardZero,
         "ok: values from -100 to -10 (more than an unsigned byte holds; they all fit signed: set "
         "Signed)"},
        {"*(%x, 5)", true, 5, ERounding::TowardZero,
         "ok: values from 0 to 45 (more than a 5-bit "
         "byte holds)"},
        {"*(%x, 1.5)", true, kAllBits, ERounding::Nearest, "ok: values from 0 to 14"},
        {"-(0, *(%x, 0.5))", true, kAllBits, ERounding::Down, "ok: values from -5 to 0"},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        CFormula& formula = AddExpression(project, "f", c.pszText, kDataSizeByte);
        formula.m_bSigned = c.bSigned;
        formula.m_nBits = c.nBits;
        formula.m_eRounding = c.eRounding;
        const CFormulaCheck check = CheckFormulae(project, Range(), {}, nullptr);
        EXPECT_EQ(DescribeFormulaCheck(check, project, 0).strText, c.pszNote) << c.pszText;
    }
}

TEST(FormulaNote, CountsColumnsAsTheFieldShowsCharacters) {
    // "é" is two bytes of UTF-8 and one column.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "f", "+(\xC3\xA9, 1)");
    const CFormulaCheck check = CheckFormulae(project, Range(), {}, nullptr);
    EXPECT_EQ(DescribeFormulaCheck(check, project, 0).strText.substr(0, 13), "At column 3: ");
}

}  // namespace
