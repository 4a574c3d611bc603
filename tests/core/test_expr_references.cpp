// References for renaming: which later formulae a rename touches and how
// their texts change; and, checked by evaluation, that the changed texts
// compute what they computed before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "expr/name_index.h"
#include "expr/references.h"
#include "model/text.h"
#include "support/formulae.h"

namespace {

struct CFormulaFields {
    std::uint32_t nId;
    std::string strName;
    std::string strExpression;
    bool bIsFormula = true;
};

CProject MakeProject(const std::vector<CFormulaFields>& fields) {
    CProject project = CProject::MakeEmpty();
    for (const CFormulaFields& field : fields) {
        auto pFormula = std::make_unique<CFormula>(field.nId);
        pFormula->m_strName = field.strName;
        pFormula->m_strExpression = field.strExpression;
        pFormula->m_bIsFormula = field.bIsFormula;
        project.m_formulas.push_back(std::move(pFormula));
        project.m_nNextId = field.nId + 1;
    }
    return project;
}

// Every expression formula's value at x = 3, in list order, as a run
// computes them from values of 0 (a formula that refers to one after it in
// the list reads that 0).
std::vector<double> Values(CProject& project) {
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    for (const auto& pFormula : project.m_formulas) {
        pFormula->m_dValue = 0.0;
    }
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
    std::vector<CFormulaFields> formulae;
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

const std::vector<CFormulaFields> kSpeedProject = {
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
                    {{1, "+(%One, %10)"}}},
        // A damaged file: the list does not follow the numbers.
        CRenameCase{"AFormulaBeforeItInTheListWithAHigherNumber",
                    {{3, "late", "%a"}, {1, "a", "1"}, {2, "b", "%a"}},
                    1,
                    "first",
                    {{0, "%first"}, {2, "%first"}}},
        // The evaluation of a text ends where it fails; the references after
        // that point are never reached and stay as they are.
        CRenameCase{"ATextThatFailsKeepsTheReferencesAfterTheFailure",
                    {{1, "a", "1"},
                     {2, "b", "+(%a, 12x, %a)"},
                     {3, "c", "+(%nope, %a)"},
                     {4, "d", "nope(%a, %A)"}},
                    0,
                    "first",
                    {{1, "+(%first, 12x, %a)"}, {3, "nope(%first, %first)"}}},
        CRenameCase{
            "ReferencesNestedUpToTheLimit",
            {{1, "a", "1"}, {2, "b", NestedSums(1000, "%a")}, {3, "c", NestedSums(1001, "%a")}},
            0,
            "first",
            {{1, NestedSums(1000, "%first")}}}),
    [](const testing::TestParamInfo<CRenameCase>& info) { return info.param.pszName; });

TEST(References, TheQuestionCountsTheFormulaeAndNamesBothReferences) {
    EXPECT_EQ(MakeRenameReferencesQuestion(2, "Formula_1", "Speed"),
              (CNotice{CNotice::Kind::Question, "Rename References...",
                       "2 later formulae refer to %Formula_1. Change them to %Speed?"}));
    EXPECT_EQ(MakeRenameReferencesQuestion(1, "a", "b").strText,
              "1 later formula refers to %a. Change it to %b?");
}

// A formula counts once however often it refers, and only where the
// reference leads to the formula: not past a namesake in between, not from
// a file input, not from itself.
TEST(References, RemovingCountsTheFormulaeWhoseReferencesLeadThere) {
    CProject project = MakeProject({{1, "Sine", "sin(%x)"},
                                    {2, "twice", "+(%sine, %SINE)"},
                                    {3, "file", "%Sine", false},
                                    {4, "Sine", "%Sine"},
                                    {5, "shadowed", "%Sine"},
                                    {6, "none", "%x"}});
    EXPECT_EQ(CountReferringFormulae(project, *project.GetFormula(0)), 2u);  // twice and 4
    EXPECT_EQ(CountReferringFormulae(project, *project.GetFormula(3)), 1u);  // shadowed
    EXPECT_EQ(CountReferringFormulae(project, *project.GetFormula(5)), 0u);
    EXPECT_EQ(MakeRemoveReferencesQuestion(2, "Sine"),
              (CNotice{CNotice::Kind::Question, "Remove Formula...",
                       "2 later formulae refer to %Sine. Remove it anyway?", true}));
    EXPECT_EQ(MakeRemoveReferencesQuestion(1, "a").strText,
              "1 later formula refers to %a. Remove it anyway?");
}

// A name another formula has already, in any letter case, or an empty one:
// the question says which formula a reference by that name will read.
TEST(References, ANameThatIsTakenOrEmptyAsksAndSaysWhatAReferenceWillRead) {
    const struct {
        const char* pszName;
        std::vector<CFormulaFields> formulae;
        int nRenamed;
        std::optional<std::string> strText;
    } cases[] = {
        {"unique", {{1, "Sine", "1"}, {2, "Cosine", "2"}}, 1, std::nullopt},
        {"taken before it",
         {{1, "Sine", "1"}, {2, "sine", "2"}},
         1,
         "Formula ID# 1 is named sine too. A reference %sine reads the last formula of that "
         "name before the one it stands in: a formula after them all will read ID# 2, this "
         "one.\n\nUse the name anyway?"},
        {"taken after it",
         {{1, "Wave", "1"}, {2, "Mid", "2"}, {3, "WAVE", "3"}},
         0,
         "Formula ID# 3 is named Wave too. A reference %Wave reads the last formula of that "
         "name before the one it stands in: a formula after them all will read ID# 3, not this "
         "one.\n\nUse the name anyway?"},
        {"taken twice",
         {{1, "a", "1"}, {2, "A", "2"}, {3, "a", "3"}},
         1,
         "Formulae ID# 1 and ID# 3 are named A too. A reference %A reads the last formula of "
         "that name before the one it stands in: a formula after them all will read ID# 3, not "
         "this one.\n\nUse the name anyway?"},
        {"empty",
         {{1, "a", "1"}, {7, "", "2"}},
         1,
         "An empty name leaves this formula (ID# 7) without a caption in the tabs and the list, "
         "and a reference to it is a '%' alone.\n\nUse the empty name anyway?"},
        {"empty twice",
         {{1, "", "1"}, {2, "", "2"}},
         0,
         "An empty name leaves this formula (ID# 1) without a caption in the tabs and the list, "
         "and a reference to it is a '%' alone.\nFormula ID# 2 has an empty name too. A "
         "reference % reads the last formula of that name before the one it stands in: a "
         "formula after them all will read ID# 2, not this one.\n\nUse the empty name "
         "anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CProject project = MakeProject(c.formulae);
        const std::optional<CNotice> question =
            MakeNameClashQuestion(project, *project.GetFormula(c.nRenamed));
        ASSERT_EQ(question.has_value(), c.strText.has_value());
        if (question) {
            EXPECT_EQ(question->kind, CNotice::Kind::Question);
            EXPECT_TRUE(question->bCancelByDefault);
            EXPECT_EQ(question->strCaption, "Rename Formula...");
            EXPECT_EQ(question->strText, *c.strText);
        }
    }
}

}  // namespace

// The index finds what walking the list finds: the last formula in list
// order of the name (in any letter case) whose number is below the one
// asked for, with numbers out of order and names repeated, and with one
// formula indexed under the name it had before a rename; and an index of
// one name.
TEST(References, TheNameIndexFindsWhatWalkingTheListFinds) {
    const CProject project = MakeProject({{5, "a", "1"},
                                          {2, "B", "1"},
                                          {9, "A", "1"},
                                          {1, "b", "1"},
                                          {7, "", "1"},
                                          {3, "a", "1"},
                                          {8, "ab", "1"},
                                          {4, "", "1"}});
    for (const std::size_t nRenamed : {CNameIndex::kNone, std::size_t{2}}) {
        const CNameIndex index(project, nRenamed, "old");
        for (const std::string upper : {"A", "B", "", "AB", "OLD", "C"}) {
            for (std::uint32_t nNumber = 0; nNumber <= 10; ++nNumber) {
                std::size_t nWalked = CNameIndex::kNone;
                for (std::size_t k = 0; k < project.m_formulas.size(); ++k) {
                    const CFormula& formula = *project.m_formulas[k];
                    const std::string name = k == nRenamed ? "old" : formula.m_strName;
                    if (formula.m_nId < nNumber && ToUpperAscii(name) == upper) {
                        nWalked = k;
                    }
                }
                EXPECT_EQ(index.Find(upper, nNumber), nWalked)
                    << "name " << upper << ", number " << nNumber << ", renamed " << nRenamed;
                // An index of one name finds the same for that name, and
                // nothing for another.
                if (nRenamed == CNameIndex::kNone) {
                    EXPECT_EQ(CNameIndex::OfName(project, upper).Find(upper, nNumber), nWalked)
                        << "name " << upper << ", number " << nNumber;
                    EXPECT_EQ(CNameIndex::OfName(project, upper).Find(upper + "B", nNumber),
                              CNameIndex::kNone);
                }
            }
        }
    }
}
