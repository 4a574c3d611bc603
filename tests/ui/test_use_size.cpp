// "Use Size": the question by data size, the range set from the number of
// whole items in the current formula's input file, and what Cancel and a
// missing file leave alone.
#include <gtest/gtest.h>

#include <string>

#include "commands_window.h"

namespace {

// Clicks the Use Size button in the window and checks the message boxes recorded by the fake and
// the range fields afterwards. A test writes its input file, or leaves it out, then calls
// MakeFileInput, then ClickUseSize, and compares the text from Range. MakeFileInput has to come
// before the click: it switches the formula to file input and fills the range with 5, 6 and 7. No
// row of the table expects any of these values in its field, so an untouched range can be told
// from a newly set one.
class UseSize : public CommandsWindow {
protected:
    // Makes formula 1 a file input of the given size code reading strPath.
    void MakeFileInput(const std::string& strPath, int nDataSize) {
        CFormula& formula = *window().GetProject().GetFormula(0);
        formula.m_bIsFormula = false;
        formula.m_strExpression = strPath;
        formula.m_nDataSize = nDataSize;
        // The lines above change the project directly, so the window has to show it again before
        // its controls are used.
        ShowProject(window());
        SetUpSettingText(window(), IDC_RANGE_START, "5");
        SetUpSettingText(window(), IDC_RANGE_END, "6");
        SetUpSettingText(window(), IDC_RANGE_STEP, "7");
    }
    void ClickUseSize() {
        // A fatal assertion leaves only this helper: with the button disabled the click is
        // skipped, but the calling test still runs its own checks.
        ASSERT_TRUE(window().IsDlgItemEnabled(IDC_USE_SIZE));
        window().GetButton(IDC_USE_SIZE)->click();
    }
    std::string Range() {
        return window().GetDlgItemText(IDC_RANGE_START) + " " +
               window().GetDlgItemText(IDC_RANGE_END) + " " +
               window().GetDlgItemText(IDC_RANGE_STEP);
    }
};

struct CUseSizeCase {
    int nFileBytes;
    int nDataSize;
    std::string strQuestion;
    std::string strRange;
};

class UseSizeTable : public UseSize, public testing::WithParamInterface<CUseSizeCase> {};

const std::string kQuestion =
    "Are you sure you want to change the X range values to reflect the size of this file?";

TEST_P(UseSizeTable, SetsTheRangeToTheWholeItems) {
    const CUseSizeCase& c = GetParam();
    const std::string strPath = temp().Path("input.bin");
    WriteBytes(strPath, std::string(static_cast<std::size_t>(c.nFileBytes), 'x'));
    MakeFileInput(strPath, c.nDataSize);
    ClickUseSize();
    // No answer is queued here, and the fake's default lets the change go ahead. The count is
    // asserted first because shown[0] is read next.
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& box = fakes().messageBox.shown[0];
    EXPECT_EQ(box.icon, EMessageIcon::Question);
    EXPECT_EQ(box.buttons, EMessageButtons::OkCancel);
    EXPECT_EQ(box.strCaption, "Are you sure?");
    EXPECT_EQ(box.strText, c.strQuestion);
    EXPECT_EQ(Range(), c.strRange);
}

// The range end is the file size divided by the item size, rounded down: 10 / 4 gives 2 and 9 / 2
// gives 4, the odd bytes being dropped. Single bytes need no division, so their question has no
// note.
INSTANTIATE_TEST_SUITE_P(
    Table, UseSizeTable,
    testing::Values(
        CUseSizeCase{10, kDataSizeDoubleWord,
                     kQuestion + "\nNote: The file size will be divided by 4 since you are "
                                 "reading in double-words.",
                     "0 2 1"},
        CUseSizeCase{
            9, kDataSizeWord,
            kQuestion +
                "\nNote: The file size will be divided by 2 since you are reading in words.",
            "0 4 1"},
        CUseSizeCase{10, kDataSizeByte, kQuestion, "0 10 1"},
        CUseSizeCase{0, kDataSizeByte, kQuestion, "0 0 1"}));

TEST_F(UseSize, CancelLeavesTheRangeAsItWas) {
    const std::string strPath = temp().Path("input.bin");
    WriteBytes(strPath, "0123456789");
    MakeFileInput(strPath, kDataSizeByte);
    fakes().messageBox.answers = {EMessageResult::Cancel};
    ClickUseSize();
    EXPECT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(Range(), "5 6 7");
}

TEST_F(UseSize, AMissingFileIsReportedAndTheRangeStays) {
    const std::string strPath = temp().Path("absent.bin");
    MakeFileInput(strPath, kDataSizeWord);
    ClickUseSize();
    // The question is shown and accepted before the file error appears, which makes the error the
    // second box.
    ASSERT_EQ(fakes().messageBox.shown.size(), 2u);
    const CFakeMessageBox::CShown& box = fakes().messageBox.shown[1];
    EXPECT_EQ(box.icon, EMessageIcon::Exclamation);
    EXPECT_EQ(box.buttons, EMessageButtons::Ok);
    EXPECT_EQ(box.strCaption, "File Error...");
    EXPECT_EQ(box.strText, "Cant open input file:\n" + strPath);
    EXPECT_EQ(Range(), "5 6 7");
}

// Zero bytes give the range 0 0 1, whose equal start and end Generate rejects. Box 0 is the Use
// Size question and box 1 the refusal.
TEST_F(UseSize, AnEmptyFileGivesARangeThatGenerateRefuses) {
    const std::string strPath = temp().Path("empty.bin");
    WriteBytes(strPath, "");
    MakeFileInput(strPath, kDataSizeByte);
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out.inc"));
    ClickUseSize();
    window().GetButton(IDC_GENERATE)->click();
    ASSERT_EQ(fakes().messageBox.shown.size(), 2u);
    EXPECT_EQ(fakes().messageBox.shown[1].strCaption, "Range Error...");
    EXPECT_EQ(fakes().messageBox.shown[1].strText,
              "Check the X range, the range start and end positions cannot be the same!");
}

}  // namespace
