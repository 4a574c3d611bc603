// The formula panel as the user works it: adding through "(New)", the list
// commands with their warnings and beep, inclusion and type with the
// enablement they change, the edit-string dialogs, the input Browse, and
// when typed text reaches the formula.
#include <QLineEdit>
#include <QPushButton>

#include "main_window_fixture.h"
#include "support/temp_dir.h"
#include "ui/edit_string_dialog.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;
using Captions = std::vector<std::string>;

// Puts strText into the edit-string dialog's field and presses OK, or
// presses Cancel when bOk is false.
void AnswerEditString(CDialog& dialog, const std::string& strText, bool bOk) {
    // The text is typed before Cancel as well as before OK, so a cancelled case shows that the
    // typed text is thrown away and not merely that nothing was entered.
    TypeInto(dialog.GetDlgItem(IDC_EDIT_STRING), strText);
    ClickWidget(dialog.GetDlgItem(bOk ? IDOK : IDCANCEL));
}

}  // namespace

class FormulaPanelTest : public MainWindowTest {
protected:
    // Formulae 1 to n, added through "(New)".
    void AddFormulae(int nCount) {
        while (dlg.GetProject().GetCount() < nCount) {
            ClickNewTab();
        }
    }
    bool Enabled(int nId) const { return dlg.IsDlgItemEnabled(nId); }
    // Rename with strName given in the dialog and OK.
    void Rename(const std::string& strName) {
        WhenModalOpens([strName](CDialog& edit) { AnswerEditString(edit, strName, true); });
        Click(IDC_RENAME);
    }
    // Rename with strName and OK, a question answered as scripted, and the
    // Rename dialog that opens again then cancelled: the text it showed.
    std::string RenameAndCancelWhenAskedAgain(const std::string& strName) {
        std::string strReopened = "(not opened again)";
        WhenModalOpens([strName, &strReopened](CDialog& edit) {
            AnswerEditString(edit, strName, true);
            WhenModalOpens([&strReopened](CDialog& again) {
                strReopened = again.GetDlgItemText(IDC_EDIT_STRING);
                ClickWidget(again.GetDlgItem(IDCANCEL));
            });
        });
        Click(IDC_RENAME);
        return strReopened;
    }
};

TEST_F(FormulaPanelTest, NewTabAppendsTheNextNumberedFormulaAndSelectsIt) {
    AddFormulae(3);
    // Formula_3 is current here and the text is left uncommitted in the field, so the click on
    // "(New)" has to store it before the panel moves on.
    Type(IDC_EXPRESSION, "sin(%x)");
    ClickNewTab();

    EXPECT_EQ(TabCaptions(),
              (Captions{"Formula_1", "Formula_2", "Formula_3", "Formula_4", "(New)"}));
    EXPECT_EQ(SelectedTab(), 3);
    // The addresses are compared, so the dialog must be working on the project's own formula and
    // not on a copy with equal contents.
    EXPECT_EQ(dlg.GetCurrentFormula(), &Formula(3));
    // IDs count from 1 while indexes count from 0: the formula at index 3 has ID 4, and 5 is the
    // next one to hand out.
    EXPECT_EQ(Formula(3).m_nId, 4u);
    EXPECT_EQ(dlg.GetProject().m_nNextId, 5u);
    EXPECT_EQ(ListRows(), (Rows{{"Formula_1", "Yes"},
                                {"Formula_2", "Yes"},
                                {"Formula_3", "Yes"},
                                {"Formula_4", "Yes"}}));
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 3);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(4/4)");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "0");
    // The tab took the focus before it changed, so the text typed went to
    // the formula that was current.
    EXPECT_EQ(Formula(2).m_strExpression, "sin(%x)");
}

TEST_F(FormulaPanelTest, TabsAndListRowsSelectTheFormulaShown) {
    AddFormulae(3);
    // This writes to the formula behind the panel's back while Formula_3 is current. The field can
    // only show it once selecting tab 0 has loaded the panel from the formula.
    Formula(0).m_strExpression = "+(%x, 1)";
    ClickTab(0);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(%x, 1)");
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 0);

    ClickListRow(2);
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_EQ(dlg.GetCurrentFormula(), &Formula(2));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "0");

    // The keys move through the rows as clicks do, and the panel follows.
    QWidget* pList = dlg.GetDlgItem(IDC_FORMULA_LIST);
    // The selection stands on row 2, so two presses of Up reach row 0, whose expression was set
    // above; End then goes back to row 2.
    QTest::keyClick(pList, Qt::Key_Up);
    QTest::keyClick(pList, Qt::Key_Up);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(%x, 1)");
    QTest::keyClick(pList, Qt::Key_End);
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 2);
}

// The selection keeps its index when a formula follows the removed one and steps back by one when
// the last was removed. Here removing index 2 selects index 1, while removing index 0 leaves index
// 0 selected, now holding Formula_2.
TEST_F(FormulaPanelTest, RemoveSelectsTheFormulaThatTakesThePlace) {
    AddFormulae(3);
    ClickTab(2);
    Click(IDC_REMOVE);
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "Formula_2", "(New)"}));
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(2/2)");

    ClickTab(0);
    // Formula_2 gets a text of its own, so that the field tells whether the panel was reloaded:
    // the removed formula would still show "0".
    Formula(1).m_strExpression = "%x";
    Click(IDC_REMOVE);
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_2", "(New)"}));
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 0);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "%x");

    // Numbers are not handed out again.
    ClickNewTab();
    // Only Formula_2 is left at this point, yet the new one is number 4, because 1 to 3 have been
    // used. A name built from the count of formulae would repeat an earlier one.
    EXPECT_EQ(Formula(1).m_strName, "Formula_4");
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

TEST_F(FormulaPanelTest, RemovingTheOnlyFormulaIsRefusedWithAWarning) {
    Click(IDC_REMOVE);
    // The size is asserted before the element is read, since indexing an empty vector would end
    // the whole test program and not just fail this test.
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& box = fakes.messageBox.shown[0];
    EXPECT_EQ(box.icon, EMessageIcon::Exclamation);
    EXPECT_EQ(box.buttons, EMessageButtons::Ok);
    EXPECT_EQ(box.strCaption, "Problem...");
    EXPECT_EQ(box.strText, "You can't remove this formula, it's the only one left...");
    EXPECT_EQ(box.pOwner, &dlg);
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "(New)"}));
    EXPECT_EQ(dlg.GetProject().GetCount(), 1);
}

TEST_F(FormulaPanelTest, RenameSanitisesTheTrimmedTextAndWarns) {
    const std::string kWarning =
        "You can only use the following characters in a formula's name:\na-z, A-Z, 0-9 and "
        "underscore '_'.\nAnd the formula's name cannot start with a number.\n\nSome characters "
        "in the formula's name have been altered.";
    // Each case gives the text typed, whether OK or Cancel ends the dialog, the name expected
    // afterwards and whether the warning appears. "  9lives " is trimmed to "9lives" first, and
    // then its leading digit becomes an underscore, giving "_lives". The 9 in "a_B9" stays, as a
    // digit is refused only at the start.
    struct CCase {
        const char* pszTyped;
        bool bOk;
        const char* pszName;
        bool bWarned;
    };
    // An empty name is asked about (and kept, as the box is answered OK):
    // RenameAsksBeforeANameTakenOrEmpty.
    const CCase cases[] = {
        {"  9lives ", true, "_lives", true},
        {"my value", true, "my_value", true},
        {"a_B9", true, "a_B9", false},
        {"ignored", false, "Formula_1", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        // All cases share one window, so the name and the recorded boxes are set back each time.
        // Otherwise the cancelled case would find the name left by the case before it.
        Formula(0).m_strName = "Formula_1";
        fakes.messageBox.shown.clear();
        std::string strCaption;
        // Capturing by reference is sound because the handler runs inside the Click below, while
        // these locals are still alive.
        WhenModalOpens([&](CDialog& dialog) {
            strCaption = dialog.GetWindowText();
            AnswerEditString(dialog, c.pszTyped, c.bOk);
        });
        Click(IDC_RENAME);
        EXPECT_EQ(strCaption, "Rename this formula...  (ID# 1)");
        EXPECT_EQ(Formula(0).m_strName, c.pszName);
        EXPECT_EQ(TabCaptions()[0], c.pszName);
        EXPECT_EQ(ListRows()[0].first, c.pszName);
        EXPECT_EQ(SelectedTab(), 0);
        ASSERT_EQ(fakes.messageBox.shown.size(), c.bWarned ? 1u : 0u);
        if (c.bWarned) {
            EXPECT_EQ(fakes.messageBox.shown[0].strCaption, "Invalid Formula Name...");
            EXPECT_EQ(fakes.messageBox.shown[0].strText, kWarning);
        }
    }
}

// A name from an old project file can hold characters that the rule
// replaces: a cancelled rename still replaces them.
// OK on a name left as it was keeps its bytes, control characters and all:
// nothing is altered and nothing warns.
TEST_F(FormulaPanelTest, OkOnAnUneditedNameKeepsItsBytes) {
    const std::string strName =
        "Wave\x1b[2J\r\xE2\x80\xAE"
        "Evil";
    Formula(0).m_strName = strName;
    WhenModalOpens([](CDialog& edit) { ClickWidget(edit.GetDlgItem(IDOK)); });
    Click(IDC_RENAME);
    EXPECT_EQ(Formula(0).m_strName, strName);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_FALSE(dlg.GetDocument().IsModified());
}

// A name from an old project file can hold characters that the rule
// replaces: a cancelled rename still replaces them.
TEST_F(FormulaPanelTest, CancelledRenameStillSanitisesTheOldName) {
    // The blank is put in directly, since a rename through the dialog would have replaced it.
    Formula(0).m_strName = "old name";
    // The dialog is cancelled without any typing, so the changed name and the one warning come
    // from the old name alone.
    WhenModalOpens([](CDialog& dialog) { dialog.OnCancel(); });
    Click(IDC_RENAME);
    EXPECT_EQ(Formula(0).m_strName, "old_name");
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
}

// The counter shows every digit of a large project in its place beside
// Down, in a smaller font where the window's is too wide for it; a small
// count is in the window's font again.
TEST_F(FormulaPanelTest, TheInclusionCounterFitsItsNumbers) {
    const auto fits = [this] {
        const QWidget* pCounter = dlg.GetDlgItem(IDC_INCLUDED_COUNT);
        return QFontMetrics(pCounter->font())
                   .horizontalAdvance(QString::fromStdString(
                       dlg.GetDlgItemText(IDC_INCLUDED_COUNT))) <= pCounter->contentsRect().width();
    };
    SetUpProject(dlg, [](CProject& project) {
        while (project.GetCount() < 1000) {
            project.AddNewFormula();
        }
    });
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(1000/1000)");
    EXPECT_TRUE(fits());
    EXPECT_LT(dlg.GetDlgItem(IDC_INCLUDED_COUNT)->font().pointSizeF(), dlg.font().pointSizeF());

    SetUpProject(dlg, [](CProject& project) { project = CProject(); });
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(1/1)");
    EXPECT_TRUE(fits());
    EXPECT_EQ(dlg.GetDlgItem(IDC_INCLUDED_COUNT)->font(), dlg.font());
}

TEST_F(FormulaPanelTest, TabCaptionIsCutAt511CharactersAndTheListKeepsTheName) {
    const std::string strLong(600, 'n');
    Formula(0).m_strName = strLong;
    ShowProject(dlg);
    EXPECT_EQ(TabCaptions()[0], strLong.substr(0, 511));
    EXPECT_EQ(ListRows()[0].first, strLong);
    EXPECT_EQ(SelectedTab(), 0);

    // A cut through a UTF-8 character drops the character's first byte too.
    Formula(0).m_strName = std::string(510, 'n') + "\xC3\xA9" + "tail";
    ShowProject(dlg);
    EXPECT_EQ(TabCaptions()[0], std::string(510, 'n'));
}

TEST_F(FormulaPanelTest, UpAndDownMoveTheSelectedFormulaAndSwapNumbers) {
    AddFormulae(2);
    Formula(0).m_strName = "A";
    Formula(1).m_strName = "B";
    ShowProject(dlg, 1);

    Click(IDC_UP);
    EXPECT_EQ(TabCaptions(), (Captions{"B", "A", "(New)"}));
    EXPECT_EQ(Formula(0).m_nId, 1u);
    EXPECT_EQ(Formula(1).m_nId, 2u);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(dlg.GetCurrentFormula()->m_strName, "B");
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 0);

    Click(IDC_DOWN);
    EXPECT_EQ(TabCaptions(), (Captions{"A", "B", "(New)"}));
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_TRUE(fakes.beeper.beeps.empty());
}

TEST_F(FormulaPanelTest, UpOnTheFirstAndDownOnTheLastBeepAndChangeNothing) {
    AddFormulae(2);
    ClickTab(0);
    Click(IDC_UP);
    ClickTab(1);
    Click(IDC_DOWN);
    // One beep is expected for each refused press, Up on row 0 and Down on row 1, both with the
    // same arguments.
    EXPECT_EQ(fakes.beeper.beeps, (std::vector<CFakeBeeper::CBeepCall>{{1000, 100}, {1000, 100}}));
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "Formula_2", "(New)"}));
    EXPECT_EQ(Formula(0).m_nId, 1u);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

// Up and Down act on the list's selected row, not on the tab.
TEST_F(FormulaPanelTest, UpAndDownFollowTheListRowAndDoNothingWithoutOne) {
    AddFormulae(3);
    ClickTab(0);
    // The row is selected from code and not by a click, which leaves tab 0 the selected one. Up
    // then moves Formula_3 from index 2 to index 1, and the tab selection is still 0 afterwards.
    dlg.GetReportList(IDC_FORMULA_LIST)->SelectItem(2);
    Click(IDC_UP);
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "Formula_3", "Formula_2", "(New)"}));
    EXPECT_EQ(SelectedTab(), 0);

    // Without a selected row the buttons do nothing at all, unlike at the ends of the list, where
    // a refused move beeps.
    dlg.GetReportList(IDC_FORMULA_LIST)->clearSelection();
    Click(IDC_UP);
    Click(IDC_DOWN);
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "Formula_3", "Formula_2", "(New)"}));
    EXPECT_TRUE(fakes.beeper.beeps.empty());
}

TEST_F(FormulaPanelTest, InclusionChangesTheRowTheCounterAndTheSizeButtons) {
    AddFormulae(2);
    ClickTab(0);
    // A new formula starts included, so the first click takes it out: the counter goes from (2/2)
    // to (1/2), its first number being the included formulae and its second all of them.
    Click(IDC_INCLUDE);
    EXPECT_FALSE(Formula(0).m_bIncluded);
    EXPECT_EQ(ListRows(), (Rows{{"Formula_1", "No"}, {"Formula_2", "Yes"}}));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(1/2)");
    EXPECT_EQ(SelectedTab(), 0);
    // The size buttons go off together with their label, but only while the excluded item is a
    // formula.
    for (int nId : {IDC_SIZE_BYTE, IDC_SIZE_WORD, IDC_SIZE_DWORD, IDC_DATA_SIZE_LABEL}) {
        EXPECT_FALSE(Enabled(nId)) << nId;
    }
    // A file input keeps its size buttons whatever its inclusion.
    Click(IDC_TYPE_FILENAME);
    EXPECT_TRUE(Enabled(IDC_SIZE_BYTE));
    Click(IDC_INCLUDE);
    EXPECT_TRUE(Formula(0).m_bIncluded);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INCLUDED_COUNT), "(2/2)");
}

TEST_F(FormulaPanelTest, SizeOrderAndTypeButtonsWriteTheFormula) {
    Click(IDC_TYPE_FILENAME);
    EXPECT_FALSE(Formula(0).m_bIsFormula);
    for (int nId : {IDC_BROWSE_INPUT, IDC_USE_SIZE, IDC_SIZE_BYTE, IDC_ORDER_LITTLE, IDC_ORDER_BIG,
                    IDC_BYTE_ORDER_LABEL}) {
        EXPECT_TRUE(Enabled(nId)) << nId;
    }
    // The size starts as word, so choosing another one also shows that the buttons exclude each
    // other: word must come out unchecked.
    Click(IDC_SIZE_DWORD);
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeDoubleWord);
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_SIZE_WORD));
    Click(IDC_SIZE_BYTE);
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte);
    // The pairing of button and stored code is easy to get backwards: IDC_ORDER_LITTLE stores
    // kByteOrderMostSignificantFirst and IDC_ORDER_BIG stores kByteOrderLeastSignificantFirst.
    // Project files hold the code, so changing one side alone would alter what saved projects
    // mean.
    Click(IDC_ORDER_LITTLE);
    EXPECT_EQ(Formula(0).m_nByteOrder, kByteOrderMostSignificantFirst);
    Click(IDC_ORDER_BIG);
    EXPECT_EQ(Formula(0).m_nByteOrder, kByteOrderLeastSignificantFirst);

    Click(IDC_TYPE_FORMULA);
    EXPECT_TRUE(Formula(0).m_bIsFormula);
    // The byte order goes off with the file type only because the window does not start in format
    // 0; in that format a formula keeps these buttons, as the table of the next test shows.
    for (int nId : {IDC_BROWSE_INPUT, IDC_USE_SIZE, IDC_ORDER_LITTLE, IDC_ORDER_BIG}) {
        EXPECT_FALSE(Enabled(nId)) << nId;
    }
    // The panel shows each formula's own settings.
    ClickNewTab();
    // The new formula starts with word size, although the formula shown before it was set to byte.
    // The buttons are loaded from the selected formula and carry nothing over.
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_SIZE_WORD));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_SIZE_BYTE));
    ClickTab(0);
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_SIZE_BYTE));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_ORDER_BIG));
}

TEST_F(FormulaPanelTest, FormatAndTypeDecideByteOrderAndPovStringEnablement) {
    struct CCase {
        int nFormat;
        bool bIsFormula;
        bool bOrder;
        bool bPov;
    };
    const CCase cases[] = {
        {0, true, true, false}, {1, true, false, false},  {2, true, false, false},
        {3, true, false, true}, {0, false, true, false},  {1, false, true, false},
        {3, false, true, true}, {-1, true, false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFormat) + (c.bIsFormula ? " formula" : " file"));
        Formula(0).m_bIsFormula = c.bIsFormula;
        SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = c.nFormat; });
        ShowProject(dlg);
        for (int nId : {IDC_ORDER_LITTLE, IDC_ORDER_BIG, IDC_BYTE_ORDER_LABEL}) {
            EXPECT_EQ(Enabled(nId), c.bOrder) << nId;
        }
        EXPECT_EQ(Enabled(IDC_POV_STRING), c.bPov);
        EXPECT_TRUE(Enabled(IDC_SIZE_WORD));
    }
}

// A code that only a project file can bring leaves the buttons as they were.
TEST_F(FormulaPanelTest, UnknownSizeAndOrderCodesLeaveTheButtonsAsTheyWere) {
    Formula(0).m_nDataSize = 7;
    Formula(0).m_nByteOrder = -1;
    ShowProject(dlg);
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_SIZE_WORD));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_SIZE_BYTE));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_SIZE_DWORD));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_ORDER_BIG));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_ORDER_LITTLE));
}

TEST_F(FormulaPanelTest, TypedTextReachesTheFormulaWhenAButtonIsPressed) {
    Type(IDC_EXPRESSION, " sin(%x) ");
    Type(IDC_COMMENTS, "a note");
    // Moving to the comments field committed the expression, with its outer blanks kept. The
    // comments still have the focus, so their text has not reached the formula yet.
    EXPECT_EQ(Formula(0).m_strExpression, " sin(%x) ");
    EXPECT_EQ(Formula(0).m_strComments, "");
    // Rename refreshes the panel from the formula: the typed texts survive
    // only because the press stored them first.
    WhenModalOpens([](CDialog& dialog) { dialog.OnCancel(); });
    Click(IDC_RENAME);
    EXPECT_EQ(Formula(0).m_strComments, "a note");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), " sin(%x) ");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_COMMENTS), "a note");
}

// Enter stores the typed expression, as leaving the field would, and then
// generates: the file holds the values of the expression the field shows.
TEST_F(FormulaPanelTest, EnterStoresTheTypedExpressionThenGenerates) {
    const CTempDir temp;
    const std::string strOutput = temp.Path("enter.inc");
    SetUpSettingText(dlg, IDC_OUTPUT_FILE, strOutput);
    SetUpSettings(dlg, [&](CProjectSettings& settings) {
        settings.m_nFormat = 0;
    });  // raw words, X = 0 and 1
    SetUpSettingText(dlg, IDC_RANGE_END, "2");
    Type(IDC_EXPRESSION, "+(%x, 1000)");
    PressEnter();
    EXPECT_EQ(Formula(0).m_strExpression, "+(%x, 1000)");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(%x, 1000)");
    EXPECT_EQ(QApplication::focusWidget(), dlg.GetDlgItem(IDC_EXPRESSION));
    EXPECT_EQ(ReadBytes(strOutput), std::string("\xE8\x03\xE9\x03", 4));  // 1000 and 1001
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

TEST_F(FormulaPanelTest, PovStringKeepsTheOldTextOnCancelAndTrimsOnOk) {
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = 3; });
    ShowProject(dlg);
    ASSERT_TRUE(Enabled(IDC_POV_STRING));

    std::string strCaption;
    std::string strShown;
    WhenModalOpens([&](CDialog& dialog) {
        strCaption = dialog.GetWindowText();
        strShown = dialog.GetDlgItemText(IDC_EDIT_STRING);
        AnswerEditString(dialog, "changed", false);
    });
    Click(IDC_POV_STRING);
    EXPECT_EQ(strCaption, "Edit formula's output POV string...");
    EXPECT_EQ(strShown, "#declare %NAME=%VALUE;");
    EXPECT_EQ(Formula(0).m_strPovString, "#declare %NAME=%VALUE;");

    WhenModalOpens(
        [](CDialog& dialog) { AnswerEditString(dialog, "  #declare %NAME = 1  ", true); });
    Click(IDC_POV_STRING);
    EXPECT_EQ(Formula(0).m_strPovString, "#declare %NAME = 1");
}

TEST_F(FormulaPanelTest, BrowseInputPutsTheChosenPathIntoTheFormula) {
    Click(IDC_TYPE_FILENAME);
    // The answers are taken in order: the empty one stands for a cancelled file dialog, and the
    // path is returned to the second click.
    fakes.fileDialogs.answers = {std::nullopt, std::string("/data/in put.dat")};
    Click(IDC_BROWSE_INPUT);
    // A cancelled dialog must leave both the formula and the field alone and not clear them.
    EXPECT_EQ(Formula(0).m_strExpression, "0");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "0");

    Click(IDC_BROWSE_INPUT);
    EXPECT_EQ(Formula(0).m_strExpression, "/data/in put.dat");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "/data/in put.dat");

    ASSERT_EQ(fakes.fileDialogs.calls.size(), 2u);
    const CFakeFileDialogs::CCall& call = fakes.fileDialogs.calls[0];
    EXPECT_FALSE(call.bSave);
    EXPECT_EQ(call.request.strTitle, "Select input file...");
    EXPECT_EQ(call.request.strFilter, "Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|");
    EXPECT_EQ(call.request.nFilterIndex, 0);
    EXPECT_EQ(call.request.strDefaultExt, "");
    EXPECT_EQ(call.request.strInitialDir, "");
}

// Bytes that are not UTF-8 (a project from another system) survive a commit
// of a field the user did not change.
TEST_F(FormulaPanelTest, UnchangedFieldsGiveBackTheirBytes) {
    Formula(0).m_strExpression = "caf\xE9";
    Formula(0).m_strComments = "\xFF\xFE note";
    ShowProject(dlg);
    Focus(IDC_EXPRESSION);
    Focus(IDC_COMMENTS);
    Focus(IDC_REMOVE);
    EXPECT_EQ(Formula(0).m_strExpression, "caf\xE9");
    EXPECT_EQ(Formula(0).m_strComments, "\xFF\xFE note");
}

// Renaming a formula that later formulae refer to asks whether to change
// their references too: OK changes the whole references to it, Cancel none.
TEST_F(FormulaPanelTest, RenameOffersToChangeTheReferencesOfLaterFormulae) {
    AddFormulae(3);
    // %Formula_10 begins with the name being changed but is another reference, so it must survive
    // the replacement. The lower-case %formula_1 in the next formula does count, as names are
    // compared without regard to case.
    Formula(1).m_strExpression = "+(%Formula_1, %Formula_10)";
    Formula(2).m_strExpression = "*( %formula_1 , 2)";
    ClickTab(0);
    // Only the first box is answered with Cancel. Once the queued answers are used up, the fake
    // answers OK, which the later renames rely on.
    fakes.messageBox.answers = {EMessageResult::Cancel};
    Rename("Speed");
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].icon, EMessageIcon::Question);
    EXPECT_EQ(fakes.messageBox.shown[0].buttons, EMessageButtons::OkCancel);
    EXPECT_EQ(fakes.messageBox.shown[0].strText,
              "2 later formulae refer to %Formula_1. Change them to %Speed?");
    // Cancel declines only the change of the references; the rename itself stands, leaving
    // %Formula_1 without a formula of that name.
    EXPECT_EQ(Formula(0).m_strName, "Speed");
    EXPECT_EQ(Formula(1).m_strExpression, "+(%Formula_1, %Formula_10)");

    // Nothing refers to Speed: no question.
    Rename("Formula_1");
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);

    // The rename back to Formula_1 made the old references match again, so the same question
    // returns and this time gets OK. The blanks around the reference in the third formula are
    // kept.
    Rename("Speed");
    ASSERT_EQ(fakes.messageBox.shown.size(), 2u);
    EXPECT_EQ(Formula(1).m_strExpression, "+(%Speed, %Formula_10)");
    EXPECT_EQ(Formula(2).m_strExpression, "*( %Speed , 2)");
    EXPECT_EQ(TabCaptions(), (Captions{"Speed", "Formula_2", "Formula_3", "(New)"}));
}

// Removing a formula that later formulae refer to asks first: Cancel keeps
// it, OK removes it. One nothing refers to goes without a question.
TEST_F(FormulaPanelTest, RemovingAFormulaThatOthersReferToAsks) {
    AddFormulae(4);
    Formula(0).m_strName = "Sine";
    Formula(1).m_strExpression = "*(2, %sine)";
    Formula(2).m_strExpression = "+(%Sine, %Sine)";
    ClickTab(0);
    fakes.messageBox.answers = {EMessageResult::Cancel};
    Click(IDC_REMOVE);
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& question = fakes.messageBox.shown[0];
    EXPECT_EQ(question.icon, EMessageIcon::Question);
    EXPECT_EQ(question.buttons, EMessageButtons::OkCancelSafe);
    EXPECT_EQ(question.strCaption, "Remove Formula...");
    EXPECT_EQ(question.strText, "2 later formulae refer to %Sine. Remove it anyway?");
    EXPECT_EQ(dlg.GetProject().GetCount(), 4);

    Click(IDC_REMOVE);  // answered OK
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_2", "Formula_3", "Formula_4", "(New)"}));
    ClickTab(2);
    Click(IDC_REMOVE);
    EXPECT_EQ(fakes.messageBox.shown.size(), 2u) << "nothing refers to Formula_4";
    EXPECT_EQ(dlg.GetProject().GetCount(), 2);
}

// A name another formula has, or an empty one, is kept only when the user
// agrees; the question says which formula a reference will read.
TEST_F(FormulaPanelTest, RenameAsksBeforeANameTakenOrEmpty) {
    AddFormulae(2);
    ClickTab(1);
    fakes.messageBox.answers = {EMessageResult::Cancel};
    // Cancel in the question goes back to Rename with the name typed.
    EXPECT_EQ(RenameAndCancelWhenAskedAgain("formula_1"), "formula_1");
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].icon, EMessageIcon::Question);
    EXPECT_EQ(fakes.messageBox.shown[0].buttons, EMessageButtons::OkCancelSafe);
    EXPECT_EQ(fakes.messageBox.shown[0].strCaption, "Rename Formula...");
    EXPECT_EQ(fakes.messageBox.shown[0].strText,
              "Formula ID# 1 is named formula_1 too. A reference %formula_1 reads the last "
              "formula of that name before the one it stands in: a formula after them all will "
              "read ID# 2, this one.\n\nUse the name anyway?");
    EXPECT_EQ(Formula(1).m_strName, "Formula_2");
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "Formula_2", "(New)"}));

    Rename("formula_1");  // answered OK
    EXPECT_EQ(Formula(1).m_strName, "formula_1");

    fakes.messageBox.answers = {EMessageResult::Cancel};
    EXPECT_EQ(RenameAndCancelWhenAskedAgain(""), "");
    ASSERT_EQ(fakes.messageBox.shown.size(), 3u);
    EXPECT_EQ(
        fakes.messageBox.shown[2].strText.rfind("An empty name leaves this formula (ID# 2)", 0),
        0u);
    EXPECT_EQ(Formula(1).m_strName, "formula_1");
    Rename("");
    EXPECT_EQ(Formula(1).m_strName, "");
    EXPECT_EQ(TabCaptions(), (Captions{"Formula_1", "", "(New)"}));

    Rename("Unique");
    EXPECT_EQ(fakes.messageBox.shown.size(), 4u) << "a free name asks nothing";
}

// Each edit-string dialog of the panel opens with its text field focused and
// the text selected: typing replaces the text, Enter takes it.
TEST_F(FormulaPanelTest, RenameAndPovStringOpenWithTheirTextSelectedForTyping) {
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = 3; });
    ShowProject(dlg);
    struct CCase {
        int nButton;
        std::string strShown;
        std::string strTyped;
        std::string CFormula::*pField;
    };
    const CCase cases[] = {
        {IDC_RENAME, "Formula_1", "Speed", &CFormula::m_strName},
        {IDC_POV_STRING, "#declare %NAME=%VALUE;", "#declare S = %VALUE;",
         &CFormula::m_strPovString},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nButton);
        bool bFocused = false;
        std::string strSelected;
        WhenModalOpens([&](CDialog& edit) {
            // The focus is the field's once the window manager has made the
            // dialog the active window.
            if (!QTest::qWaitForWindowActive(&edit)) {
                edit.OnCancel();
                return;
            }
            QWidget* pField = edit.GetDlgItem(IDC_EDIT_STRING);
            bFocused = QTest::qWaitFor([pField] { return pField->hasFocus(); }, 2000);
            strSelected = edit.GetEdit(IDC_EDIT_STRING)->selectedText().toStdString();
            QTest::keyClicks(pField, QString::fromStdString(c.strTyped));
            QTest::keyClick(pField, Qt::Key_Return);
        });
        Click(c.nButton);
        EXPECT_TRUE(bFocused);
        EXPECT_EQ(strSelected, c.strShown);
        EXPECT_EQ(Formula(0).*c.pField, c.strTyped);
    }
}

// The caption of each edit-string dialog of the panel, and the note that its
// "Help" button shows.
TEST_F(FormulaPanelTest, RenameAndPovStringGiveTheirCaptionAndHelpNote) {
    struct CCase {
        int nButton;
        const char* pszCaption;
        const char* pszHelp;
    };
    const CCase cases[] = {
        {IDC_RENAME, "Rename this formula...  (ID# 2)",
         "Edit the name of this formula.\n\nThe following characters allowed only:\n\t0 to 9, a to "
         "z, A to Z and underscore (_).\n\nThe formula's name cannot start with a number (0 to "
         "9)."},
        {IDC_POV_STRING, "Edit formula's output POV string...",
         "Enter the string outputed to the POVRay file for this formula.\n\nYou can also use the "
         "folowing variables:\n\t%NAME  -  The name of the formula.\n\t%VALUE  -  The current "
         "value."},
    };
    AddFormulae(2);
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = 3; });
    ShowProject(dlg);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nButton);
        std::string strCaption;
        std::string strNote;
        WhenModalOpens([&](CDialog& edit) {
            strCaption = edit.GetWindowText();
            WhenModalOpens(
                [&](CDialog& note) {
                    strNote = note.GetDlgItemText(IDC_HELP_TEXT);
                    ClickWidget(note.GetDlgItem(IDOK));
                },
                &edit);
            ClickWidget(edit.GetDlgItem(IDC_STRING_HELP));
            edit.OnCancel();
        });
        Click(c.nButton);
        EXPECT_EQ(strCaption, c.pszCaption);
        EXPECT_EQ(strNote, c.pszHelp);
    }
}

// Reached with an arrow key, "(New)" adds nothing until Enter or Space;
// moving back leaves the formulae as they were.
TEST_F(FormulaPanelTest, NewReachedByArrowKeyWaitsForEnterOrSpace) {
    AddFormulae(2);
    ClickTab(1);
    QWidget* pTabs = dlg.GetDlgItem(IDC_FORMULA_TABS);
    pTabs->setFocus(Qt::TabFocusReason);
    for (const Qt::Key confirm : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(confirm);
        const int nCount = dlg.GetProject().GetCount();
        QTest::keyClick(pTabs, Qt::Key_Right);
        EXPECT_EQ(SelectedTab(), nCount);
        EXPECT_EQ(dlg.GetProject().GetCount(), nCount);
        QTest::keyClick(pTabs, Qt::Key_Left);
        QTest::keyClick(pTabs, Qt::Key_Right);
        EXPECT_EQ(dlg.GetProject().GetCount(), nCount);
        QTest::keyClick(pTabs, confirm);
        EXPECT_EQ(dlg.GetProject().GetCount(), nCount + 1);
        EXPECT_EQ(dlg.GetCurrentFormula(), &Formula(nCount));
        EXPECT_TRUE(fakes.messageBox.shown.empty());
    }
}
