// The help system and the two small dialogs: the page each button opens, the
// About page's alignment, the edit-string dialog's OK and Cancel, and the
// note that its Help button opens.
#include <QLineEdit>

#include "framework_fixture.h"
#include "main_window_fixture.h"
#include "ui/edit_string_dialog.h"
#include "ui/help_dialog.h"
#include "ui/note_dialog.h"
#include "ui/resources/help_pages.h"

namespace {

// What the help dialog showed when it opened.
struct CHelpShown {
    // No page has the number -1, so a button that opens no dialog leaves a value that fails the
    // comparison with the expected page.
    int nPage = -1;
    int nTab = -1;
    std::string strText;
    bool bCentred = false;
};

// Masks out the one horizontal flag, so a vertical alignment set together with it does not affect
// the answer.
bool IsCentred(const CDialog& dialog) {
    return (dialog.GetStatic(IDC_HELP_TEXT)->alignment() & Qt::AlignHCenter) != 0;
}

// Records what the next help dialog shows and closes it with Escape.
void RecordHelpAndClose(CHelpShown& shown) {
    // The handler must be in place before the click that opens the dialog, because that click does
    // not return until the dialog closes. It holds a reference to shown, which therefore has to
    // outlive the dialog.
    WhenModalOpens([&shown](CDialog& dialog) {
        // A cast to a reference throws std::bad_cast should some other dialog open, so the wrong
        // dialog is never recorded as help.
        auto& help = dynamic_cast<CHelpDialog&>(dialog);
        shown = {help.m_nPage, help.GetTabStrip(IDC_HELP_TABS)->GetCurSel(),
                 help.GetDlgItemText(IDC_HELP_TEXT), IsCentred(help)};
        QTest::keyClick(&help, Qt::Key_Escape);
    });
}

void ClickHelpTab(CDialog& dialog, int nTab) {
    CTabStrip* pTabs = dialog.GetTabStrip(IDC_HELP_TABS);
    // The click goes through the strip's own mouse handling, as a user's would. It needs the strip
    // to be laid out, so the dialog has to be shown first.
    QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(nTab).center());
}

}  // namespace

TEST_F(MainWindowTest, EachHelpButtonOpensItsPage) {
    struct CCase {
        int nButton;
        bool bFileInput;
        int nPage;
    };
    // The formula help button is listed twice: it opens the page on formulae or the one on files,
    // depending on the kind of the current formula.
    const CCase cases[] = {
        {IDC_FORMULA_HELP, false, kHelpPageFormulae},
        {IDC_FORMULA_HELP, true, kHelpPageFiles},
        {IDC_RANGE_HELP, false, kHelpPageRanges},
        {IDC_FORMAT_HELP, false, kHelpPageOutputFormat},
        {IDC_ABOUT, false, kHelpPageAbout},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.nButton));
        // Set on each round, since the window is shared by the cases: the input file of the second
        // case must not last into the third.
        Formula(0).m_bIsFormula = !c.bFileInput;
        CHelpShown shown;
        RecordHelpAndClose(shown);
        Click(c.nButton);
        EXPECT_EQ(shown.nPage, c.nPage);
        // A tab's index is the number of its page, so one expected value serves for both.
        EXPECT_EQ(shown.nTab, c.nPage);
        // Checks that the right page is shown, not its wording, as both sides come from the same
        // page texts.
        EXPECT_EQ(shown.strText, GetHelpPageText(c.nPage));
        EXPECT_EQ(shown.bCentred, c.nPage == kHelpPageAbout);
    }
}

TEST(HelpDialog, HasItsTabsAndCentresOnlyTheAboutPage) {
    CHelpDialog help;
    // The page is chosen before OnInitDialog, which shows it. DoModal is not used here, so the
    // test calls OnInitDialog itself.
    help.m_nPage = kHelpPageAbout;
    help.OnInitDialog();
    ASSERT_TRUE(ShowActive(help));
    CTabStrip* pTabs = help.GetTabStrip(IDC_HELP_TABS);
    const std::vector<std::string> expected = {"Formulae",  "Files",          "Ranges",
                                               "Variables", "Functions",      "Output Format",
                                               "Editing",   "Preview, files", "About"};
    // The loop uses the page number as index into both the strip and the list of names, so a page
    // added to the help needs its name in that list, at the same place.
    ASSERT_EQ(pTabs->GetItemCount(), kHelpPageCount);
    for (int i = 0; i < kHelpPageCount; ++i) {
        EXPECT_EQ(pTabs->GetItemText(i), expected[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(IsCentred(help));

    // Moving from About to a language page and back checks that the alignment is set on every
    // change of page, in both directions.
    ClickHelpTab(help, kHelpPageVariables);
    EXPECT_EQ(help.m_nPage, kHelpPageVariables);
    EXPECT_FALSE(IsCentred(help));
    EXPECT_EQ(help.GetDlgItemText(IDC_HELP_TEXT),
              "Supported variables/constants:\n\n%x\t\tThe current value of X.\n%pi\t\tPi "
              "constant.\n%xMin\t\tStarting value of X.\n%xMax\t\tFinishing value of "
              "X.\n%xStep\t\tX step size (see help on Ranges).\n\nNote: If a formula has the same "
              "name as a constant, you cant refer to it!");

    ClickHelpTab(help, kHelpPageAbout);
    EXPECT_TRUE(IsCentred(help));
    EXPECT_EQ(help.GetDlgItemText(IDC_HELP_TEXT), GetHelpPageText(kHelpPageAbout));
    // The pages between the last of the language's and About are left-aligned.
    ClickHelpTab(help, kHelpPageEditing);
    EXPECT_FALSE(IsCentred(help));
    // Returns to the centred page, so that the next step can tell a kept alignment from one reset
    // to the left.
    ClickHelpTab(help, kHelpPageAbout);

    // A page beyond the last shows nothing and keeps the alignment.
    help.m_nPage = kHelpPageCount;
    // Pages count from 0, so kHelpPageCount is one past the last and has no tab to click. ShowPage
    // is called directly instead.
    help.ShowPage();
    EXPECT_EQ(help.GetDlgItemText(IDC_HELP_TEXT), "");
    EXPECT_TRUE(IsCentred(help));
}

TEST(EditStringDialog, OkHandsBackTheTrimmedTextAndCancelTheCallersText) {
    struct CCase {
        const char* pszText;
        bool bTyped;  // typed by keys, or put into the field by code
        bool bOk;
        const char* pszValue;
    };
    // Whitespace goes from both ends but stays inside: the second case loses "\t\n\v\f\r " in
    // front and " \r\n" behind, and keeps the space between x and y. The last case types a new
    // text and cancels, so the caller's text must remain.
    const CCase cases[] = {
        {"  spaced out  ", true, true, "spaced out"},
        {"\t\n\v\f\r x y \r\n", false, true, "x y"},
        {"", true, true, ""},
        {"edited", true, false, "caller's text"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        CEditStringDialog dlg;
        dlg.m_strCaption = "Caption of the caller";
        dlg.m_strValue = "caller's text";
        std::string strCaption;
        std::string strShown;
        // DoModal blocks, so the input is queued beforehand and runs once the dialog's event loop
        // turns.
        QTimer::singleShot(0, &dlg, [&] {
            // Read before any input, to check what the dialog made of the caller's caption and
            // value when it opened.
            strCaption = dlg.GetWindowText();
            strShown = dlg.GetDlgItemText(IDC_EDIT_STRING);
            if (c.bTyped) {
                // The typed text replaces the one in the field: the case with an empty text
                // expects "" although the field starts with "caller's text".
                TypeInto(dlg.GetDlgItem(IDC_EDIT_STRING), c.pszText);
            } else {
                dlg.SetDlgItemText(IDC_EDIT_STRING, c.pszText);
            }
            if (c.bOk) {
                QTest::keyClick(dlg.GetDlgItem(IDC_EDIT_STRING), Qt::Key_Return);
            } else {
                ClickWidget(dlg.GetDlgItem(IDCANCEL));
            }
        });
        // Ends with -1 should the input above fail to close the dialog.
        QTimer::singleShot(5000, &dlg, [&dlg] { dlg.EndDialog(-1); });
        EXPECT_EQ(dlg.DoModal(), c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(strCaption, "Caption of the caller");
        EXPECT_EQ(strShown, "caller's text");
        EXPECT_EQ(dlg.m_strValue, c.pszValue);
    }
}

TEST(EditStringDialog, HelpShowsTheCallersNoteAndTheFieldKeepsItsText) {
    CEditStringDialog dlg;
    dlg.m_strValue = "start";
    dlg.m_strHelp = "Edit the name.\n\n\tTabs line up.";
    std::string strNoteText;
    std::string strNoteCaption;
    std::string strAfterNote;
    QTimer::singleShot(0, &dlg, [&] {
        TypeInto(dlg.GetDlgItem(IDC_EDIT_STRING), "typed");
        // Registered before the click on Help, which returns once the note has closed again.
        WhenModalOpens(
            [&](CDialog& note) {
                strNoteText = note.GetDlgItemText(IDC_HELP_TEXT);
                strNoteCaption = note.GetWindowText();
                ClickWidget(note.GetDlgItem(IDOK));
            },
            &dlg);
        ClickWidget(dlg.GetDlgItem(IDC_STRING_HELP));
        strAfterNote = dlg.GetDlgItemText(IDC_EDIT_STRING);
        // Ends the outer dialog without OK, so the typed text stays in the field and m_strValue
        // keeps "start".
        dlg.OnCancel();
    });
    dlg.DoModal();
    EXPECT_EQ(strNoteText, "Edit the name.\n\n\tTabs line up.");
    EXPECT_EQ(strNoteCaption, "A tiny sub-part of the fantastic help system...");
    EXPECT_EQ(strAfterNote, "typed");
    EXPECT_EQ(dlg.m_strValue, "start");
}

// The formats' page is made from the format table: each format of the
// window's list in list order, its caption and what it writes, the same
// text as the page has always held.
TEST(HelpPages, TheFormatsPageListsTheWindowsFormatsInListOrder) {
    // Each entry is the caption with a colon, then a new line, a tab and the description. An empty
    // line parts the entries and none follows the last. The text is compared to the letter, so a
    // change of wording or order in the format table has to be made here too.
    EXPECT_EQ(
        GetHelpPageText(kHelpPageOutputFormat),
        "Raw Datafile:\n\tJust a raw datafile with bytes, words and/or double words. The 'Data "
        "type (order)' of a formula gives the order of the bytes of its words and double words: "
        "'Big endian' puts the most significant byte first (01234567h is written as the bytes 01 "
        "23 45 67), 'Little endian' the least significant byte first (67 45 23 01).\n\n"
        "Assembly Include:\n\tAn x86 assembly style include file, containing defined data (with "
        "DB, DW and DD).\n\n"
        "Assembly Include (LF):\n\tAn x86 assembly style include file as above, with an extra "
        "line-feed after every new X-value.\n\n"
        "Povray Frames:\n\tA set of Povray 3.1 style files. This saves a separate povray file for "
        "each value of X (appending X on to each filename, e.g., when X is 4, 'frame0004.pov'). "
        "Each file end with '#include main.pov' so you can define you main scene data there. In "
        "each povray file are the output formulae's 'output strings' which can be set with the "
        "'POV Str' button for each formula (it reads '#declare %NAME=%VALUE;' by default).");
}
