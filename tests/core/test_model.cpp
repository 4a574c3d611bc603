// The formula record and the project state with its list operations: the
// index each operation selects, the numbers, and the warnings and beeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/integer_settings.h"
#include "model/project.h"
#include "model/project_copy.h"
#include "support/formulae.h"

namespace {

// A project of formulae numbered 1 to n, as the window builds it.
CProject ProjectOf(int n) {
    CProject project;
    // A new project already holds one formula, so the loop adds n - 1 more: for n = 3 it adds
    // numbers 2 and 3. An n below 1 still gives one formula.
    while (project.GetCount() < n) {
        project.AddNewFormula();
    }
    return project;
}

std::vector<std::string> Names(const CProject& project) {
    std::vector<std::string> names;
    for (const auto& pFormula : project.m_formulas) {
        names.push_back(pFormula->m_strName);
    }
    return names;
}

TEST(Formula, ANewFormulaHasTheStartValues) {
    const CFormula formula(3);
    EXPECT_EQ(formula.m_strName, "Formula_3");
    EXPECT_EQ(formula.m_strExpression, "0");
    EXPECT_TRUE(formula.m_bIncluded);
    EXPECT_TRUE(formula.m_bIsFormula);
    EXPECT_EQ(formula.m_nDataSize, kDataSizeWord);
    EXPECT_EQ(formula.m_nByteOrder, kByteOrderLeastSignificantFirst);
    EXPECT_EQ(formula.m_nId, 3u);
    EXPECT_EQ(formula.m_nInputFile, 0);
    EXPECT_EQ(formula.m_strComments, "");
    EXPECT_EQ(formula.m_strPovString, "#declare %NAME=%VALUE;");
    // The largest unsigned 32-bit number has to come out unsigned in the name; through a signed
    // conversion it would read -1.
    EXPECT_EQ(CFormula(4294967295u).m_strName, "Formula_4294967295");
}

// Creation through the class record gives empty texts, unlike the numbered constructor with its
// default name, expression and m_strPovString. The integer settings hold their defaults in both.
TEST(Formula, TheClassRecordCreatesABlankRecord) {
    const CRuntimeClass* pClass = CFormula(1).GetRuntimeClass();
    EXPECT_STREQ(pClass->m_lpszClassName, "CFormula");
    EXPECT_EQ(pClass->m_wSchema, 1);
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    const auto* pBlank = dynamic_cast<const CFormula*>(pObject.get());
    ASSERT_NE(pBlank, nullptr);
    EXPECT_EQ(pBlank->m_strName, "");
    EXPECT_EQ(pBlank->m_strExpression, "");
    EXPECT_EQ(pBlank->m_strComments, "");
    EXPECT_EQ(pBlank->m_strPovString, "");
    EXPECT_EQ(pBlank->m_nInputFile, 0);
    EXPECT_TRUE(HasDefaultIntegerSettings(*pBlank));
}

TEST(Formula, NewAndBlankFormulaeWriteSignedIntegersOfEveryBitTruncatedAndWrapped) {
    for (const CFormula& formula : {CFormula(), CFormula(1)}) {
        EXPECT_TRUE(formula.m_bSigned);
        EXPECT_EQ(formula.m_nBits, kAllBits);
        EXPECT_EQ(formula.m_eOverflow, EOverflow::Wrap);
        EXPECT_EQ(formula.m_eRounding, ERounding::TowardZero);
        EXPECT_TRUE(HasDefaultIntegerSettings(formula));
    }
}

// The written width is the smaller of the setting and the data size, with kAllBits standing for
// the whole size. A setting of 12 writes 12 bits in a word but 8 in a byte. The unknown data size
// 7 gives 0 even with a setting of 12.
TEST(IntegerSettings, TheWidthIsTheSettingWithinTheDataSize) {
    struct CCase {
        std::int32_t nDataSize;
        std::int32_t nBits;
        int nWritten;
    };
    const CCase cases[] = {
        {kDataSizeByte, kAllBits, 8},
        {kDataSizeWord, kAllBits, 16},
        {kDataSizeDoubleWord, kAllBits, 32},
        {kDataSizeWord, 12, 12},
        {kDataSizeByte, 1, 1},
        {kDataSizeDoubleWord, 31, 31},
        // A width beyond the data size (the size was made smaller later)
        // writes the whole size.
        {kDataSizeByte, 12, 8},
        {kDataSizeWord, 32, 16},
        {7, 12, 0},
    };
    for (const CCase& c : cases) {
        CFormula formula(1);
        formula.m_nDataSize = c.nDataSize;
        formula.m_nBits = c.nBits;
        EXPECT_EQ(WrittenBits(formula), c.nWritten) << c.nDataSize << " " << c.nBits;
    }
    // IsStorableBits takes the width alone, so 32 passes although a word would write only 16 of
    // them. 33 is the first width too large.
    EXPECT_TRUE(IsStorableBits(kAllBits));
    EXPECT_TRUE(IsStorableBits(1));
    EXPECT_TRUE(IsStorableBits(32));
    EXPECT_FALSE(IsStorableBits(33));
    EXPECT_FALSE(IsStorableBits(-1));
}

TEST(IntegerSettings, EveryChoiceIsFoundByItsCodeAndByItsKey) {
    // The loop variable has to be a reference: the lookups return the address of the table entry
    // itself, and a copy would have another address. The same comparison would fail for one of two
    // entries that shared a code or a key.
    for (const COverflowChoice& choice : kOverflowChoices) {
        EXPECT_EQ(FindOverflowChoice(static_cast<std::int32_t>(choice.eOverflow)), &choice);
        EXPECT_EQ(FindOverflowKey(choice.key), &choice);
        EXPECT_FALSE(choice.caption.empty());
        EXPECT_FALSE(choice.accessible.empty());
    }
    for (const CRoundingChoice& choice : kRoundingChoices) {
        EXPECT_EQ(FindRoundingChoice(static_cast<std::int32_t>(choice.eRounding)), &choice);
        EXPECT_EQ(FindRoundingKey(choice.key), &choice);
        EXPECT_FALSE(choice.caption.empty());
        EXPECT_FALSE(choice.accessible.empty());
    }
    // Unknown codes and keys give a null pointer instead of a fallback entry, so a caller has to
    // test the result before using it.
    EXPECT_EQ(FindOverflowChoice(2), nullptr);
    EXPECT_EQ(FindRoundingChoice(3), nullptr);
    EXPECT_EQ(FindRoundingChoice(-1), nullptr);
    EXPECT_EQ(FindRoundingKey("up"), nullptr);
    EXPECT_EQ(SignednessChoiceOf(true).key, "signed");
    EXPECT_EQ(SignednessChoiceOf(false).key, "unsigned");
}

// The width is named only when it is narrower than the data size: 16 bits in a word stay unsaid,
// 12 are stated. An unknown data size is shown as its number, without signedness or width.
TEST(IntegerSettings, MessagesNameTheIntegersOfAFormula) {
    EXPECT_EQ(DescribeIntegerType(kDataSizeByte, 8, true), "a signed byte");
    EXPECT_EQ(DescribeIntegerType(kDataSizeWord, 16, false), "an unsigned word");
    EXPECT_EQ(DescribeIntegerType(kDataSizeWord, 12, false), "an unsigned 12-bit word");
    EXPECT_EQ(DescribeIntegerType(kDataSizeDoubleWord, 31, true), "a signed 31-bit double word");
    EXPECT_EQ(DescribeIntegerType(5, 0, true), "data size 5");
}

TEST(Project, StartsWithFormulaOneAndNextNumberTwo) {
    const CProject project;
    EXPECT_EQ(Names(project), (std::vector<std::string>{"Formula_1"}));
    EXPECT_EQ(Numbers(project), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(project.m_nNextId, 2u);
    EXPECT_FALSE(project.m_bError);
    EXPECT_EQ(project.m_strError, "");
    EXPECT_EQ(project.GetIncludedCount(), 1);
}

TEST(Project, AddingTakesTheNextNumberAndSelectsTheNewLast) {
    CProject project;
    // Setting the counter ahead to 5 separates the number from the position: the new formula is
    // number 5 but sits at index 1, which is what AddNewFormula returns.
    project.m_nNextId = 5;
    EXPECT_EQ(project.AddNewFormula(), 1);
    EXPECT_EQ(Names(project), (std::vector<std::string>{"Formula_1", "Formula_5"}));
    EXPECT_EQ(project.m_nNextId, 6u);
}

// Index 2 holds number 3. Removing it leaves the counter at 4, so the next formula goes to index 2
// again but gets number 4, and 3 stays unused.
TEST(Project, NumbersAreNotReusedAfterARemoval) {
    CProject project = ProjectOf(3);
    project.RemoveFormula(2);
    EXPECT_EQ(project.m_nNextId, 4u);
    EXPECT_EQ(project.AddNewFormula(), 2);
    EXPECT_EQ(Numbers(project), (std::vector<std::uint32_t>{1, 2, 4}));
}

struct RemoveCase {
    int nIndex;
    int nSelect;
    std::vector<std::uint32_t> remaining;
};

TEST(Project, RemovingSelectsTheFollowingFormulaOrTheNewLast) {
    const RemoveCase cases[] = {
        {2, 1, {1, 2}},  // the last: the new last
        {0, 0, {2, 3}},  // the first: the former second takes its place
        {1, 1, {1, 3}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.nIndex);
        CProject project = ProjectOf(3);
        const CListResult result = project.RemoveFormula(c.nIndex);
        EXPECT_TRUE(result.bChanged);
        // The selection keeps its index unless that falls off the end: removing index 2 of three
        // leaves two formulae, so 2 becomes 1.
        EXPECT_EQ(result.nSelect, c.nSelect);
        EXPECT_FALSE(result.notice.has_value());
        EXPECT_EQ(Numbers(project), c.remaining);
    }
}

// Undoing a removal: the record handed back goes in again where it was.
TEST(Project, ARemovedRecordCanBeHandedBackAndPutInAgain) {
    for (int nIndex = 0; nIndex < 3; ++nIndex) {
        SCOPED_TRACE(nIndex);
        CProject project = ProjectOf(3);
        // The raw pointer stays valid across the removal because the record moves into pRemoved
        // instead of being destroyed. Comparing addresses then shows that the same object goes
        // back in, not a copy.
        const CFormula* pRecord = project.GetFormula(nIndex);
        std::unique_ptr<CFormula> pRemoved;
        EXPECT_EQ(project.CheckRemoval(nIndex), std::nullopt);
        ASSERT_TRUE(project.RemoveFormula(nIndex, &pRemoved).bChanged);
        ASSERT_EQ(pRemoved.get(), pRecord);
        project.InsertFormula(nIndex, std::move(pRemoved));
        EXPECT_EQ(Numbers(project), (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(project.GetFormula(nIndex), pRecord);
        // The taken record is owned by a temporary here and destroyed at the end of the statement,
        // so pRecord must not be used after it.
        EXPECT_EQ(project.TakeFormula(nIndex).get(), pRecord);
        EXPECT_EQ(project.GetCount(), 2);
    }
}

TEST(Project, RemovingTheOnlyFormulaIsRefused) {
    CProject project;
    const CListResult result = project.RemoveFormula(0);
    EXPECT_FALSE(result.bChanged);
    EXPECT_EQ(
        result.notice,
        MakeWarning("Problem...", "You can't remove this formula, it's the only one left..."));
    EXPECT_EQ(project.GetCount(), 1);
}

TEST(Project, RemovingOnTheNewTabIsRefused) {
    const CNotice bug = MakeWarning("Problem...",
                                    "You can't remove, the 'new' tab!\nYou shouldn't even be able "
                                    "to select it!\nThis is a bug...");
    // With one formula both refusals could apply, and the one for the new tab has to win over the
    // one for the last formula.
    for (int nCount : {1, 2}) {
        SCOPED_TRACE(nCount);
        CProject project = ProjectOf(nCount);
        const CListResult result = project.RemoveFormula(nCount);  // the "(New)" index
        EXPECT_FALSE(result.bChanged);
        EXPECT_EQ(result.notice, bug);
        EXPECT_EQ(project.GetCount(), nCount);
    }
}

// Each disallowed byte becomes one underscore, so the length stays: the last case has two such
// bytes and ends in two underscores. A leading digit is replaced, not prefixed, while digits
// further on stay. An empty name is stored without a warning.
TEST(Project, RenameSanitisesTheNameAndWarnsWhenItAlteredIt) {
    const CNotice warning = MakeWarning(
        "Invalid Formula Name...",
        "You can only use the following characters in a formula's name:\na-z, A-Z, 0-9 and "
        "underscore '_'.\nAnd the formula's name cannot start with a number.\n\nSome characters "
        "in the formula's name have been altered.");
    struct RenameCase {
        const char* pszText;
        const char* pszStored;
        bool bWarned;
    };
    const RenameCase cases[] = {
        {"9lives", "_lives", true}, {"my value", "my_value", true}, {"", "", false},
        {"a_B9", "a_B9", false},    {"x 1", "x_1", true},           {"caf\xe9!", "caf__", true},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        CProject project;
        CFormula& formula = *project.m_formulas[0];
        const std::optional<CNotice> notice = project.RenameFormula(formula, c.pszText);
        EXPECT_EQ(formula.m_strName, c.pszStored);
        EXPECT_EQ(notice, c.bWarned ? std::optional<CNotice>(warning) : std::nullopt);
    }
}

// The records trade places but the numbers stay with the positions: A had 1 and B had 2, and after
// the swap B has 1 and A has 2. The numbers thus keep rising along the list.
TEST(Project, MovingUpExchangesTheNumbersAndTheSelectionFollows) {
    CProject project = ProjectOf(2);
    project.m_formulas[0]->m_strName = "A";
    project.m_formulas[1]->m_strName = "B";
    // Up with B (index 1) selected.
    const CListResult result = project.SwapFormulas(0, 1);
    EXPECT_TRUE(result.bChanged);
    EXPECT_FALSE(result.beep.has_value());
    EXPECT_EQ(result.nSelect, 0);
    EXPECT_EQ(Names(project), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Numbers(project), (std::vector<std::uint32_t>{1, 2}));
}

TEST(Project, TheSelectionFollowsTheSelectedFormula) {
    struct SwapCase {
        int i;
        int nCurrent;
        int nSelect;
    };
    // The formula at i changes places with the one at i + 1, so a selection on one moves to the
    // other, as in {0, 0, 1} and {0, 1, 0}. Other selections stay, as in {0, 2, 2}; 3 is the index
    // of the new tab in a list of three and stays too.
    const SwapCase cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 2}, {1, 0, 0}, {1, 2, 1}, {0, 3, 3}};
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << " " << c.nCurrent);
        CProject project = ProjectOf(3);
        EXPECT_EQ(project.SwapFormulas(c.i, c.nCurrent).nSelect, c.nSelect);
    }
}

// A swap needs both i and i + 1 to be in the list, so i must lie from 0 to count - 2. With one
// formula no index qualifies, hence {1, 0}; 7 is far outside and is refused in the same way.
TEST(Project, MovingPastEitherEndBeepsAndChangesNothing) {
    struct EndCase {
        int nCount;
        int i;
    };
    // Up on the first (i = -1), Down on the last (i = count - 1).
    const EndCase cases[] = {{3, -1}, {3, 2}, {1, -1}, {1, 0}, {3, 7}};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nCount << " " << c.i);
        CProject project = ProjectOf(c.nCount);
        const std::vector<std::uint32_t> before = Numbers(project);
        const CListResult result = project.SwapFormulas(c.i, 0);
        EXPECT_FALSE(result.bChanged);
        // The beep is returned in the result as a frequency and a duration. It has to be present
        // before the two checks below dereference it.
        ASSERT_TRUE(result.beep.has_value());
        EXPECT_EQ(result.beep->nFrequencyHz, 1000);
        EXPECT_EQ(result.beep->nDurationMs, 100);
        EXPECT_EQ(result.nSelect, 0);
        EXPECT_EQ(Numbers(project), before);
    }
}

TEST(Project, CountsAllAndIncludedFormulae) {
    CProject project = ProjectOf(3);
    project.m_formulas[1]->m_bIncluded = false;
    EXPECT_EQ(project.GetCount(), 3);
    EXPECT_EQ(project.GetIncludedCount(), 2);
}

// Unlike RemoveFormula this may leave the list empty. The counter stays at 4, so formulae added
// afterwards do not take the numbers 1 to 3 again.
TEST(Project, DeleteAllEmptiesTheListAndKeepsTheNextNumber) {
    CProject project = ProjectOf(3);
    project.DeleteAllFormulas();
    EXPECT_EQ(project.GetCount(), 0);
    EXPECT_EQ(project.m_nNextId, 4u);
}

TEST(Project, TheLastReportedMessageWins) {
    CProject project;
    project.ReportError("first");
    project.ReportError("second");
    EXPECT_TRUE(project.m_bError);
    EXPECT_EQ(project.m_strError, "second");
}

TEST(ProjectCopy, HoldsEveryFieldAndSharesNothing) {
    CProject project = ProjectOf(2);
    CFormula& second = *project.m_formulas[1];
    second.m_strName = "Wave";
    second.m_strExpression = "sin(%x)";
    second.m_strComments = "a comment";
    second.m_strPovString = "#declare %NAME=%VALUE;";
    second.m_bIsFormula = false;
    second.m_bIncluded = false;
    second.m_nDataSize = kDataSizeDoubleWord;
    second.m_nByteOrder = kByteOrderMostSignificantFirst;
    second.m_dValue = 4.5;
    second.m_nInputFile = 7;
    // The four integer settings all differ from their defaults here, so one that CopyProject left
    // out would show up in the comparison.
    second.m_bSigned = false;
    second.m_nBits = 12;
    second.m_eOverflow = EOverflow::Saturate;
    second.m_eRounding = ERounding::Nearest;
    // The error state belongs to the original project alone; the copy has to start without it.
    project.ReportError("earlier failure");

    CProject copy = CopyProject(project);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.m_nNextId, project.m_nNextId);
    EXPECT_FALSE(copy.m_bError);
    for (int i = 0; i < 2; ++i) {
        CFormula& original = *project.m_formulas[static_cast<size_t>(i)];
        CFormula& copied = *copy.m_formulas[static_cast<size_t>(i)];
        EXPECT_NE(&original, &copied);
        ExpectSameFormula(copied, original);  // and no input file open
        EXPECT_EQ(copied.m_dValue, original.m_dValue);
    }
    copy.m_formulas[1]->m_strExpression = "changed";
    EXPECT_EQ(second.m_strExpression, "sin(%x)");
}

TEST(ProjectCopy, EachIntegerSettingMakesTheStoredFieldsDiffer) {
    const CFormula base(1);
    // The plus sign turns each captureless lambda into a plain function pointer. Lambdas each have
    // a type of their own, and without a common type auto could not deduce the list.
    const auto changes = {
        +[](CFormula& f) { f.m_bSigned = false; },
        +[](CFormula& f) { f.m_nBits = 12; },
        +[](CFormula& f) { f.m_eOverflow = EOverflow::Saturate; },
        +[](CFormula& f) { f.m_eRounding = ERounding::Down; },
    };
    for (const auto change : changes) {
        // The same number as base gives the same name, so the changed setting is the only
        // difference that HaveSameStoredFields can find.
        CFormula changed(1);
        change(changed);
        EXPECT_FALSE(HaveSameStoredFields(base, changed));
        EXPECT_FALSE(HasDefaultIntegerSettings(changed));
        CFormula copied(1);
        CopyStoredFields(changed, copied);
        EXPECT_TRUE(HaveSameStoredFields(changed, copied));
    }
}

}  // namespace
