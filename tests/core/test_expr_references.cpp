// References for renaming: where a text refers to a formula, which later
// formulae a rename touches and how their texts change; and, checked by
// evaluation, that the changed texts compute what they computed before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "expr/references.h"

namespace {

// The texts of the references found, in order.
std::vector<std::string> ReferenceTexts(const std::string& text) {
    std::vector<std::string> found;
    for (const CReferenceSpan& span : FindReferences(text)) {
        found.push_back(text.substr(span.nOffset, span.nLength));
    }
    return found;
}

TEST(References, AreTheWholeTrimmedTextOfTheExpressionOrOfAnArgument) {
    struct CCase {
        std::string text;
        std::vector<std::string> references;
    };
    const CCase cases[] = {
        {"%Formula_1", {"%Formula_1"}},
        {" \t%Formula_1 \n", {"%Formula_1"}},
        {"+(%Formula_1, 1)", {"%Formula_1"}},
        {"+(%Formula_10, 1)", {"%Formula_10"}},
        {"+( %a , *(%B,2), sin(%c))", {"%a", "%B", "%c"}},
        {"+(%a%b, 1)", {"%a%b"}},            // the reference runs to the argument's end
        {"% a", {"% a"}},                    // and keeps its inner blanks
        {"+(1, 2)", {}},                     // no reference
        {"12%a", {}},                        // a number
        {"-%a", {}},                         // a number too
        {"-(%a, 1)", {"%a"}},                // the call of '-'
        {"sin(%a", {}},                      // no ')' at the end
        {"sin (%a)", {}},                    // no '(' after the name
        {"(%a)", {}},                        // no name
        {"+(1),(%a)", {}},                   // a ')' that closes nothing
        {"+(1,2,3,4,5,6,7,8,9,10,%a)", {}},  // eleven arguments
        {"+(1,2,3,4,5,6,7,8,9,%a)", {"%a"}},
        {"+((%a), 1)", {}},  // "(%a)" is no reference
        {"", {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReferenceTexts(c.text), c.references);
    }
}

TEST(References, DeepNestingIsWalkedWithoutRecursion) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "sin(";
    }
    text += "%a" + std::string(100000, ')');
    EXPECT_EQ(FindReferences(text), (std::vector<CReferenceSpan>{{400000, 2}}));
}

struct CFormulaSpec {
    std::uint32_t nId;
    std::string strName;
    std::string strExpression;
    bool bIsFormula = true;
};

CProject MakeProject(const std::vector<CFormulaSpec>& specs) {
    CProject project = CProject::MakeEmpty();
    for (const CFormulaSpec& spec : specs) {
        auto pFormula = std::make_unique<CFormula>(spec.nId);
        pFormula->m_strName = spec.strName;
        pFormula->m_strExpression = spec.strExpression;
        pFormula->m_bIsFormula = spec.bIsFormula;
        project.m_formulas.push_back(std::move(pFormula));
        project.m_nNextId = spec.nId + 1;
    }
    return project;
}

// Every expression formula's value at x = 3, in list order, as a run
// computes them.
std::vector<double> Values(CProject& project) {
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    std::vector<double> values;
    for (const auto& pFormula : project.m_formulas) {
        project.m_bError = false;
        pFormula->m_dValue = pFormula->m_bIsFormula
                                 ? evaluator.Evaluate(pFormula->m_strExpression, 3, pFormula->m_nId)
                                 : 0.0;
        values.push_back(project.m_bError ? -1e300 : pFormula->m_dValue);
    }
    return values;
}

struct CRenameCase {
    const char* pszName;
    std::vector<CFormulaSpec> formulae;
    int nRenamed;  // index
    std::string strNewName;
    // The formulae changed, by index, with their new texts.
    std::vector<std::pair<int, std::string>> changes;
};

void PrintTo(const CRenameCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class RenamedReferences : public testing::TestWithParam<CRenameCase> {};

// The changed texts lead to the renamed formula as the old ones did, so
// every formula computes the same value after the rename as before it.
TEST_P(RenamedReferences, ChangeOnlyWholeReferencesThatLedToTheRenamedFormula) {
    const CRenameCase& c = GetParam();
    CProject project = MakeProject(c.formulae);
    const std::vector<double> before = Values(project);

    CFormula& renamed = *project.GetFormula(c.nRenamed);
    const std::string strOldName = renamed.m_strName;
    renamed.m_strName = c.strNewName;
    const std::vector<CReferenceChange> changes =
        FindRenamedReferences(project, renamed, strOldName);

    std::vector<std::pair<int, std::string>> found;
    for (const CReferenceChange& change : changes) {
        found.emplace_back(project.IndexOf(change.pFormula), change.strExpression);
    }
    EXPECT_EQ(found, c.changes);
    ApplyReferenceChanges(changes);
    for (const auto& [nIndex, strText] : c.changes) {
        EXPECT_EQ(project.GetFormula(nIndex)->m_strExpression, strText);
    }
    if (!c.changes.empty()) {
        EXPECT_EQ(Values(project), before);
    }
}

const std::vector<CFormulaSpec> kSpeedProject = {
    {1, "Formula_1", "*(%x, 2)"},
    {2, "Formula_10", "5"},
    {3, "Second", "+(%Formula_1, 1)"},
    {4, "Third", "+(%FORMULA_1, %Formula_10, *( %formula_1 , 2))"},
    {5, "Input", "%Formula_1", false},  // a file name
    {6, "Fourth", "-(%Formula_1x, 1)"},
};

INSTANTIATE_TEST_SUITE_P(
    Table, RenamedReferences,
    testing::Values(
        CRenameCase{"LaterReferencesInAnyCase",
                    kSpeedProject,
                    0,
                    "Speed",
                    {{2, "+(%Speed, 1)"}, {3, "+(%Speed, %Formula_10, *( %Speed , 2))"}}},
        CRenameCase{"EarlierFormulaeCannotReferToIt",
                    {{1, "a", "%b"}, {2, "b", "7"}, {3, "c", "%b"}},
                    1,
                    "bee",
                    {{2, "%bee"}}},
        CRenameCase{"AReferenceThatLedToAnotherFormulaOfTheName",
                    {{1, "v", "1"}, {2, "w", "%v"}, {3, "v", "2"}, {4, "z", "+(%v, %w)"}},
                    0,
                    "first",
                    {{1, "%first"}}},
        CRenameCase{"TheNewNameLeadsToAFormulaBetween",
                    {{1, "a", "1"}, {2, "b", "2"}, {3, "c", "%a"}, {4, "d", "%a"}},
                    0,
                    "b",
                    {}},
        CRenameCase{"TheNewNameIsABuiltInWord", {{1, "a", "1"}, {2, "b", "%a"}}, 0, "X", {}},
        CRenameCase{"OnlyTheLetterCaseChanges", {{1, "a", "1"}, {2, "b", "%a"}}, 0, "A", {}},
        CRenameCase{"TheOldNameWasABuiltInWord", {{1, "pi", "1"}, {2, "b", "%pi"}}, 0, "p", {}},
        CRenameCase{"AnImportedDigitName",
                    {{1, "1", "1"}, {2, "2", "+(%1, %10)"}},
                    0,
                    "One",
                    {{1, "+(%One, %10)"}}}),
    [](const testing::TestParamInfo<CRenameCase>& info) { return info.param.pszName; });

TEST(References, TheQuestionCountsTheFormulaeAndNamesBothReferences) {
    EXPECT_EQ(MakeRenameReferencesQuestion(2, "Formula_1", "Speed"),
              (CNotice{CNotice::Kind::Question, "Rename References...",
                       "2 later formulae refer to %Formula_1. Change them to %Speed?"}));
    EXPECT_EQ(MakeRenameReferencesQuestion(1, "a", "b").strText,
              "1 later formula refers to %a. Change it to %b?");
}

}  // namespace
