// The formula field's kept check: for every key, the note a whole check of
// the project as shown gives, whatever was kept from the keys before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "generate/formula_check_cache.h"
#include "model/project_copy.h"
#include "support/formulae.h"

namespace {

// The note of a check of project with typed in place of formula nFormula,
// made whole.
CFormulaNote WholeNote(const CProject& project, const CFormula& typed, std::size_t nFormula,
                       const CProjectSettings& settings) {
    CProject run = CopyProject(project);
    run.m_formulas[nFormula] = CopyFormula(typed);
    const CFormulaCheck check = CheckOwnFormulae(run, settings, {}, nullptr, nFormula);
    return DescribeFormulaCheck(check, run, nFormula);
}

void ExpectSameNote(const CFormulaNote& actual, const CFormulaNote& expected,
                    const std::string& strWhat) {
    EXPECT_EQ(actual.strText, expected.strText) << strWhat;
    EXPECT_EQ(actual.span, expected.span) << strWhat;
    EXPECT_EQ(actual.bracket, expected.bracket) << strWhat;
    EXPECT_EQ(actual.bBeyondSize, expected.bBeyondSize) << strWhat;
}

const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "f", "g"};

// A text of the small language: numbers, X, references to names before and
// after and to none, calls that fail at some X, always, or by what they read,
// texts it rejects.
// nSelf: the list index of the formula it is for, whose references are
// mostly to the formulae before it.
std::string RandomText(std::mt19937& random, std::size_t nSelf, int nDepth = 0) {
    const auto pick = [&random](int n) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random));
    };
    // Now and then a formula that it cannot see; the first sees none but X.
    const bool bSeen = pick(8) != 0;
    const std::string strName =
        !bSeen      ? kNames[static_cast<std::size_t>(pick(7))]
        : nSelf > 0 ? kNames[static_cast<std::size_t>(pick(static_cast<int>(nSelf)))]
                    : std::string("x");
    // Mostly texts that go through, so that the run often does too.
    const int nKind = nDepth > 2 ? pick(4) : pick(10) == 0 ? 10 + pick(6) : pick(10);
    switch (nKind) {
        case 0:
            return std::to_string(pick(300) - 100);
        case 1:
            return "%x";
        case 2:
        case 3:
            return "%" + strName;
        case 4:
            return "+(" + RandomText(random, nSelf, nDepth + 1) + ", " +
                   RandomText(random, nSelf, nDepth + 1) + ")";
        case 5:
            return "*(" + RandomText(random, nSelf, nDepth + 1) + ", " +
                   std::to_string(pick(2000)) + ")";
        case 6:
            return "sin(" + RandomText(random, nSelf, nDepth + 1) + ")";
        case 7:
            return "-(" + RandomText(random, nSelf, nDepth + 1) + ", %" + strName + ")";
        case 8:
            return "sqrt(+(%" + strName + ", 60))";  // where that is below -60
        case 9:
            return "/(100, " + RandomText(random, nSelf, nDepth + 1) + ")";  // where that is 0
        case 10:
            return "/(1, -(%x, " + std::to_string(pick(20) - 5) + "))";  // fails at one X
        case 11:
            return "sqrt(-(" + std::to_string(pick(20) - 5) + ", %x))";  // from one X on
        case 12:
            return "sin(%" + strName;  // ')' missing
        case 13:
            return "%zz";  // no such formula
        case 14:
            return "1.2.3";
        default:
            return "+(%xmin, %xstep)";
    }
}

TEST(FormulaCheckCache, GivesTheNoteOfAWholeCheckAfterEveryKindOfChange) {
    std::mt19937 random(20270104);
    const auto pick = [&random](int n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n - 1)(random));
    };
    const std::vector<std::vector<std::string>> ranges = {
        {"-5", "12", "1"},  {"0", "40", "3"}, {"20", "-3", "-2"},
        {"0", "1200", "1"}, {"4", "4", "1"},  // refused: checked whole
    };
    int nFromCache = 0;
    for (int nProject = 0; nProject < 150; ++nProject) {
        auto pProject = std::make_shared<CProject>(CProject::MakeEmpty());
        for (std::size_t k = 0; k < kNames.size(); ++k) {
            AddExpression(*pProject, kNames[k], RandomText(random, k), static_cast<int>(pick(3)));
        }
        const std::vector<std::string>& range = ranges[pick(ranges.size())];
        CProjectSettings settings =
            MakeSettings(kFormatAsm, "unused.inc", range[0], range[1], range[2]);
        std::shared_ptr<const CProject> pShown = pProject;
        CFormulaCheckCache cache;
        std::size_t nFormula = pick(kNames.size());
        for (int nKey = 0; nKey < 12; ++nKey) {
            const std::size_t nChange = pick(10);
            if (nChange == 0) {
                nFormula = pick(kNames.size());  // another tab
            } else if (nChange == 1) {
                // A commit of another formula's text: a new project.
                auto pNext = std::make_shared<CProject>(CopyProject(*pShown));
                const std::size_t nCommitted = pick(kNames.size());
                pNext->m_formulas[nCommitted]->m_strExpression = RandomText(random, nCommitted);
                pShown = pNext;
            } else if (nChange == 2) {
                settings.m_strRangeEnd = std::to_string(std::stoi(settings.m_strRangeEnd) + 1);
            }
            std::unique_ptr<CFormula> pTyped = CopyFormula(*pShown->m_formulas[nFormula]);
            pTyped->m_strExpression = RandomText(random, nFormula);
            if (nChange == 3) {
                pTyped->m_nBits = 4;  // typed into the width field
            }
            const CFormulaCheckCache::CResult result =
                cache.Check(pShown, *pTyped, nFormula, settings, {}, nullptr);
            ASSERT_FALSE(result.bCancelled);
            nFromCache += result.bFromCache ? 1 : 0;
            ExpectSameNote(result.note, WholeNote(*pShown, *pTyped, nFormula, settings),
                           "project " + std::to_string(nProject) + " key " + std::to_string(nKey) +
                               ": formula " + std::to_string(nFormula) + " \"" +
                               pTyped->m_strExpression + "\"");
        }
    }
    // The kept evaluation was what answered, not only the whole checks.
    EXPECT_GT(nFromCache, 800);
}

TEST(FormulaCheckCache, ChecksWholeWhatItDoesNotKeep) {
    struct Case {
        const char* pszWhat;
        // Changes the project of a, b reading a, and c, typed "%a"; and the
        // format.
        std::function<void(CProject&)> change;
        int nFormat;
        bool bFromCache;
    };
    const std::vector<Case> cases = {
        {"expressions only", [](CProject&) {}, kFormatAsm, true},
        {"a file input",
         [](CProject& project) {
             project.m_formulas[0]->m_bIsFormula = false;
             project.m_formulas[0]->m_strExpression = "no-such-input.bin";
         },
         kFormatAsm, false},
        {"a formula reading a value of the X before",
         [](CProject& project) {
             // a stands before b with a higher number: b's value that a
             // reads is the one of the X before.
             project.m_formulas[0]->m_nId = 5;
             project.m_formulas[0]->m_strExpression = "%b";
             project.m_formulas[2]->m_nId = 6;
             project.m_nNextId = 7;
         },
         kFormatAsm, false},
        {"a name the frames refuse",
         [](CProject& project) { project.m_formulas[1]->m_strName = "2b"; }, kFormatPov, false},
    };
    for (const Case& c : cases) {
        auto pProject = std::make_shared<CProject>(CProject::MakeEmpty());
        AddExpression(*pProject, "a", "%x");
        AddExpression(*pProject, "b", "+(%a, 1)");
        AddExpression(*pProject, "c", "0");
        c.change(*pProject);
        const CProjectSettings settings = MakeSettings(c.nFormat, "unused.inc", "0", "10");
        std::unique_ptr<CFormula> pTyped = CopyFormula(*pProject->m_formulas[2]);
        pTyped->m_strExpression = "%a";
        CFormulaCheckCache cache;
        const CFormulaCheckCache::CResult result =
            cache.Check(pProject, *pTyped, 2, settings, {}, nullptr);
        EXPECT_EQ(result.bFromCache, c.bFromCache) << c.pszWhat;
        ExpectSameNote(result.note, WholeNote(*pProject, *pTyped, 2, settings), c.pszWhat);
    }
}

TEST(FormulaCheckCache, ACancelledCheckKeepsItsEvaluationOnlyWhenItsMakingWentOn) {
    auto pProject = std::make_shared<CProject>(CProject::MakeEmpty());
    AddExpression(*pProject, "a", "sin(%x)");
    AddExpression(*pProject, "b", "+(%a, 1)");
    const CProjectSettings settings = MakeSettings(kFormatAsm, "unused.inc", "0", "100");
    std::unique_ptr<CFormula> pTyped = CopyFormula(*pProject->m_formulas[1]);
    const std::atomic<bool> set(true);
    const std::atomic<bool> clear(false);
    struct Case {
        const char* pszWhat;
        const std::atomic<bool>* pBuildCancel;
        bool bKept;
    };
    for (const Case& c :
         {Case{"all cancelled", nullptr, false}, Case{"the making cancelled too", &set, false},
          Case{"the making not cancelled", &clear, true}}) {
        CFormulaCheckCache cache;
        EXPECT_TRUE(
            cache.Check(pProject, *pTyped, 1, settings, {}, &set, c.pBuildCancel).bCancelled)
            << c.pszWhat;
        const CFormulaCheckCache::CResult result =
            cache.Check(pProject, *pTyped, 1, settings, {}, nullptr);
        EXPECT_TRUE(result.bFromCache) << c.pszWhat;
        EXPECT_EQ(result.bBuilt, !c.bKept) << c.pszWhat;
        ExpectSameNote(result.note, WholeNote(*pProject, *pTyped, 1, settings), c.pszWhat);
        EXPECT_EQ(result.note.strText.rfind("ok: values from", 0), 0u) << result.note.strText;
    }
}

}  // namespace
