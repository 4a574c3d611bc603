// The output and range panel: the extension that each format gives the
// output file, the range fields and the output file field on focus loss,
// and the dialog behind the output "Browse" button.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "commands_window.h"
#include "projectfile/project_file.h"

namespace {

struct CExtensionCase {
    std::string strBefore;
    int nFormat;
    std::string strAfter;
    int nSelected;  // what the format list reads afterwards
};

class OutputFormatExtension : public CommandsWindow,
                              public testing::WithParamInterface<CExtensionCase> {};

TEST_P(OutputFormatExtension, RewritesTheOutputFileText) {
    const CExtensionCase& c = GetParam();
    SetUpSettingText(window(), IDC_OUTPUT_FILE, c.strBefore);
    window().SetOutputFormat(c.nFormat);
    EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE), c.strAfter);
    EXPECT_EQ(window().GetDropDownList(IDC_FORMAT)->GetCurSel(), c.nSelected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputFormatExtension,
    testing::Values(CExtensionCase{"C:\\Temp\\Data.inc", 0, "C:\\Temp\\Data.dat", 0},
                    CExtensionCase{"C:\\Temp\\Data.dat", 3, "C:\\Temp\\Data.pov", 3},
                    CExtensionCase{"C:\\Temp\\Data.pov", 2, "C:\\Temp\\Data.inc", 2},
                    CExtensionCase{"OUT.DAT", 1, "OUT.inc", 1},
                    CExtensionCase{"out.Pov", 1, "out.inc", 1},
                    CExtensionCase{"data.txt", 0, "data.txt.dat", 0},
                    CExtensionCase{"data", 0, "data.dat", 0}, CExtensionCase{"", 0, ".dat", 0},
                    CExtensionCase{".INC", 3, ".pov", 3}, CExtensionCase{"inc", 0, "inc.dat", 0},
                    CExtensionCase{"a.incx", 1, "a.incx.inc", 1},
                    // An index outside the list selects nothing and appends
                    // nothing, but still removes a known extension.
                    CExtensionCase{"x.inc", -1, "x", -1}, CExtensionCase{"x.dat", 4, "x", -1}));

TEST_F(CommandsWindow, ChoosingAFormatRefreshesThePanel) {
    // The byte order buttons follow the format for an expression formula.
    ASSERT_FALSE(window().IsDlgItemEnabled(IDC_ORDER_LITTLE));
    const std::string strStart = window().GetDlgItemText(IDC_OUTPUT_FILE);
    ASSERT_TRUE(strStart.ends_with("/Data.inc")) << strStart;
    QComboBox* pList = window().GetDropDownList(IDC_FORMAT);
    pList->setFocus();
    QTest::keyClick(pList, Qt::Key_Up);  // from "Assembly Include" to "Raw Datafile"
    EXPECT_EQ(pList->currentIndex(), kFormatRaw);
    EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE),
              strStart.substr(0, strStart.size() - 4) + ".dat");
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_ORDER_LITTLE));
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_BYTE_ORDER_LABEL));
    EXPECT_FALSE(window().IsDlgItemEnabled(IDC_POV_STRING));
}

// Gives the field the focus and moves it on to the Rename button.
void LeaveField(CMainDialog& window, int nId) {
    window.GetDlgItem(nId)->setFocus();
    window.GetDlgItem(IDC_RENAME)->setFocus();
}

struct CRangeCase {
    std::string strTyped;
    std::string strShown;
};

class RangeFieldOnFocusLoss : public CommandsWindow,
                              public testing::WithParamInterface<CRangeCase> {};

TEST_P(RangeFieldOnFocusLoss, ShowsTheIntegerTheRunUses) {
    for (int nId : {IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        window().SetDlgItemText(nId, GetParam().strTyped);
        LeaveField(window(), nId);
        EXPECT_EQ(window().GetDlgItemText(nId), GetParam().strShown) << "field " << nId;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RangeFieldOnFocusLoss,
                         testing::Values(CRangeCase{"12abc", "12"}, CRangeCase{"   12", "12"},
                                         CRangeCase{"\t-7", "-7"}, CRangeCase{"+5", "5"},
                                         CRangeCase{"3.9", "3"}, CRangeCase{"abc", "0"},
                                         CRangeCase{"", "0"}, CRangeCase{"- 4", "0"},
                                         CRangeCase{"2147483647", "2147483647"},
                                         CRangeCase{"99999999999", "2147483647"},
                                         CRangeCase{"-99999999999", "-2147483648"}));

// While a range text holds no number, which reads as 0, its field is marked;
// the tooltip says how the text is read. The mark follows the typing, the
// normalisation on focus loss and the texts a loaded file puts there.
TEST_F(CommandsWindow, ARangeFieldWithoutANumberIsMarkedAndItsTooltipTellsTheReading) {
    struct CCase {
        std::string strTyped;
        bool bMarked;
        std::string strToolTip;
    };
    const CCase cases[] = {
        {"abc", true, "No number: this text is read as 0"},
        {"12abc", false,
         "Read as 12: leading blanks, a sign and the digits up to the first other character"},
        {" -", true, "No number: this text is read as 0"},
        {"-7", false,
         "Read as -7: leading blanks, a sign and the digits up to the first other character"},
        {"", true, "No number: this text is read as 0"},
    };
    for (int nId : {IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        EXPECT_FALSE(window().IsDlgItemMarkedInvalid(nId)) << nId;
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::to_string(nId) + " \"" + c.strTyped + "\"");
            Type(nId, c.strTyped);
            EXPECT_EQ(window().IsDlgItemMarkedInvalid(nId), c.bMarked);
            EXPECT_EQ(window().GetDlgItem(nId)->toolTip().toStdString(), c.strToolTip);
        }
        // Leaving the field makes the text "0", a number.
        LeaveField(window(), nId);
        EXPECT_EQ(window().GetDlgItemText(nId), "0");
        EXPECT_FALSE(window().IsDlgItemMarkedInvalid(nId));
    }

    CProjectSettings settings;
    settings.m_strRangeStep = "one";
    const std::string strPath = temp().Path("p.svx");
    ASSERT_TRUE(SaveProjectFile(strPath, CProject(), settings).bSaved);
    fakes().messageBox.answers = {EMessageResult::Discard};  // the range typed above
    fakes().fileDialogs.answers = {strPath};
    Click(IDC_LOAD);
    EXPECT_TRUE(window().IsDlgItemMarkedInvalid(IDC_RANGE_STEP));
    EXPECT_FALSE(window().IsDlgItemMarkedInvalid(IDC_RANGE_START));
}

// The tooltips say which byte each byte order button writes first, in the
// words its caption uses.
TEST_F(CommandsWindow, TheByteOrderButtonsSayWhichByteComesFirst) {
    EXPECT_EQ(window().GetDlgItem(IDC_ORDER_LITTLE)->toolTip().toStdString(),
              "Most significant byte first (big-endian): 01234567h is written, and read from an "
              "input file, as the bytes 01 23 45 67");
    EXPECT_EQ(window().GetDlgItem(IDC_ORDER_BIG)->toolTip().toStdString(),
              "Least significant byte first (little-endian): 01234567h is written, and read "
              "from an input file, as the bytes 67 45 23 01");
}

TEST_F(CommandsWindow, OutputFileTextIsTrimmedOnFocusLoss) {
    SetUpSettingText(window(), IDC_OUTPUT_FILE, " \t C:\\my data\\out.dat \r\n\v\f ");
    LeaveField(window(), IDC_OUTPUT_FILE);
    EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE), "C:\\my data\\out.dat");
}

TEST_F(CommandsWindow, BrowseOutputPreselectsRawDataFilesOnlyForTheRawFormat) {
    for (int nFormat : {0, 1, 2, 3, -1}) {
        fakes().fileDialogs.calls.clear();
        window().SetOutputFormat(nFormat);
        window().OnBrowseOutput();
        ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
        const CFakeFileDialogs::CCall& call = fakes().fileDialogs.calls[0];
        EXPECT_TRUE(call.bSave);
        EXPECT_EQ(call.pOwner, &window());
        EXPECT_EQ(call.request.strTitle, "Save output as...");
        EXPECT_EQ(call.request.strFilter,
                  "Include Files (*.inc)|*.inc|Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|");
        EXPECT_EQ(call.request.nFilterIndex, nFormat == 0 ? 1 : 0) << "format " << nFormat;
        EXPECT_EQ(call.request.strDefaultExt, "");
        EXPECT_EQ(call.request.strInitialDir, "");
        EXPECT_FALSE(call.request.bConfirmOverwrite);
    }
}

TEST_F(CommandsWindow, BrowseOutputTakesThePathAsChosenAndCancelKeepsTheText) {
    window().SetOutputFormat(kFormatRaw);
    fakes().fileDialogs.answers = {std::string(" /data/table.txt")};
    window().OnBrowseOutput();
    // Neither trimmed nor given the format's extension.
    EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE), " /data/table.txt");

    window().OnBrowseOutput();  // no answers left: Cancel
    EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE), " /data/table.txt");
}

}  // namespace
