// Events routed by control number: what the user does runs the handlers,
// what code does never does; focus-lost comes before the press that moved
// the focus; Enter, Escape and the close box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "framework_fixture.h"

namespace {

// Builds one expected entry, the event's name, a space and the control number. The tests compare
// these with the dialog's log as whole strings, so the spelling and the single space have to match
// what the recording dialog writes.
std::string Log(const char* pszEvent, int nId) {
    return std::string(pszEvent) + " " + std::to_string(nId);
}

// The main window's list controls filled the way the window fills them.
void FillLists(CDialog& dialog) {
    // No selection is set here, yet tab 0 ends up current, because a tab bar makes the first tab
    // it receives the current one. The report list and the drop-down list are not emptied first,
    // so a second call adds to what is there.
    CTabStrip* pTabs = dialog.GetTabStrip(IDC_FORMULA_TABS);
    pTabs->InsertItem(0, "Formula_1");
    pTabs->InsertItem(1, "Formula_2");
    pTabs->InsertItem(2, "(New)");
    CReportList* pList = dialog.GetReportList(IDC_FORMULA_LIST);
    pList->InsertColumn(0, "Formula", 120);
    pList->InsertColumn(1, "Inc?", 37);
    for (int i = 0; i < 2; ++i) {
        pList->InsertItem(i, "Formula_" + std::to_string(i + 1));
        pList->SetItemText(i, 1, "Yes");
    }
    CDropDownList* pFormats = dialog.GetDropDownList(IDC_FORMAT);
    pFormats->InsertString(0, "Raw Datafile");
    pFormats->InsertString(1, "Assembly Include");
    pFormats->InsertString(2, "Povray Frames");
    // Inserting at 2 again pushes "Povray Frames" down to 3, so the final order is Raw Datafile,
    // Assembly Include, Assembly Include (LF), Povray Frames.
    pFormats->InsertString(2, "Assembly Include (LF)");
}

// The point is in the coordinates of the list's viewport, so a click at it has to be sent to
// pList->viewport() and not to the list itself. The row must exist.
QPoint RowCentre(CReportList* pList, int nRow) {
    return pList->visualItemRect(pList->topLevelItem(nRow)).center();
}

}  // namespace

TEST(DialogEvents, ChangesFromCodeRunNoHandler) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    // The focus is placed here so that disabling this field further down really takes the focus
    // away from it.
    dialog.GetDlgItem(IDC_EXPRESSION)->setFocus();
    FillLists(dialog);
    dialog.GetTabStrip(IDC_FORMULA_TABS)->SetCurSel(2);
    dialog.GetTabStrip(IDC_FORMULA_TABS)->DeleteAllItems();
    // The tabs were just deleted, but the other two lists still hold their first filling, so this
    // call doubles them: the drop-down list now has eight entries.
    FillLists(dialog);
    dialog.GetReportList(IDC_FORMULA_LIST)->SelectItem(1);
    dialog.GetDropDownList(IDC_FORMAT)->SetCurSel(3);
    dialog.GetDropDownList(IDC_FORMAT)->SetCurSel(-1);
    dialog.CheckDlgButton(IDC_INCLUDE, true);
    dialog.CheckDlgButton(IDC_SIZE_WORD, true);
    dialog.SetDlgItemText(IDC_EXPRESSION, "sin(%x)");
    dialog.SetDlgItemText(IDC_COMMENTS, "note");
    // Disabling the focused field moves the focus away without a commit.
    dialog.EnableDlgItem(IDC_EXPRESSION, false);
    // The streamed front() is evaluated only if the expectation fails, which is when the log has
    // an entry, so it does not run on an empty vector.
    EXPECT_TRUE(dialog.log.empty()) << dialog.log.front();
    // The second filling went in ahead of the first: Raw Datafile at 0, Assembly Include at 1,
    // Povray Frames at 2, then the LF entry at 2, which moved Povray Frames to 3.
    EXPECT_EQ(dialog.GetDropDownList(IDC_FORMAT)->GetItemText(2), "Assembly Include (LF)");
}

// Turning the mouse wheel over the window changes no selection of a control
// that does not have the focus: the tabs never follow the wheel, and the
// drop-down list only while it has the focus, as with its arrow keys.
TEST(DialogEvents, TheWheelChangesOnlyTheFocusedDropDownList) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    FillLists(dialog);
    CTabStrip* pTabs = dialog.GetTabStrip(IDC_FORMULA_TABS);
    CDropDownList* pFormats = dialog.GetDropDownList(IDC_FORMAT);
    // Starting at 1 leaves exactly two entries below, 2 and 3, for the two notches of the last
    // case.
    pFormats->SetCurSel(1);
    // Sends the event straight to the widget, whichever control has the focus, which lets a case
    // separate the control under the wheel from the focused one. An angle delta of 120 is one
    // notch, and a negative one turns towards the user. sendEvent returns after delivery, so the
    // event can live on the stack.
    auto wheel = [](QWidget* pWidget, int nDelta) {
        const QPointF at = QRectF(pWidget->rect()).center();
        QWheelEvent event(at, pWidget->mapToGlobal(at), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pWidget, &event);
    };
    // Two notches down each time; the focused list ends two entries lower.
    struct CCase {
        QWidget* pOver;
        QWidget* pFocus;
        int nFormat;        // the list's selection afterwards
        size_t nSelEvents;  // selection changes reported
    };
    // The selection is not reset between cases, so the one case that moves it, from 1 to 3, has to
    // stay last.
    const CCase cases[] = {
        {pTabs, dialog.GetDlgItem(IDC_REMOVE), 1, 0},
        {pTabs, pTabs, 1, 0},
        {pFormats, dialog.GetDlgItem(IDC_REMOVE), 1, 0},
        {pFormats, pFormats, 3, 2},
    };
    for (const CCase& c : cases) {
        c.pFocus->setFocus(Qt::OtherFocusReason);
        // Cleared after the focus has moved, so that what is compared below comes from the wheel
        // alone.
        dialog.log.clear();
        wheel(c.pOver, -120);
        wheel(c.pOver, -120);
        EXPECT_EQ(pTabs->GetCurSel(), 0);
        EXPECT_EQ(pFormats->GetCurSel(), c.nFormat);
        // Builds nSelEvents copies of the same entry: two for the focused list, one per notch, and
        // an empty vector for 0, which then demands that nothing at all was logged.
        EXPECT_EQ(dialog.log, std::vector<std::string>(c.nSelEvents, Log("sel", IDC_FORMAT)));
    }
}

TEST(DialogEvents, WhatTheUserDoesRunsTheHandlerOfTheControl) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    FillLists(dialog);
    CTabStrip* pTabs = dialog.GetTabStrip(IDC_FORMULA_TABS);
    CReportList* pList = dialog.GetReportList(IDC_FORMULA_LIST);

    // Tab 1 is clicked because tab 0 is already current. The Left key then goes back to 0, which
    // gives the second selection entry for the tabs.
    QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(1).center());
    EXPECT_EQ(pTabs->GetCurSel(), 1);
    QTest::keyClick(pTabs, Qt::Key_Left);
    EXPECT_EQ(pTabs->GetCurSel(), 0);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, RowCentre(pList, 1));
    EXPECT_EQ(pList->GetSelectedItem(), 1);
    dialog.GetDropDownList(IDC_FORMAT)->setFocus();
    QTest::keyClick(dialog.GetDropDownList(IDC_FORMAT), Qt::Key_Down);
    QTest::mouseClick(dialog.GetDlgItem(IDC_INCLUDE), Qt::LeftButton);
    QTest::mouseClick(dialog.GetDlgItem(IDC_REMOVE), Qt::LeftButton);

    const std::vector<std::string> expected = {
        Log("sel", IDC_FORMULA_TABS), Log("sel", IDC_FORMULA_TABS), Log("click", IDC_FORMULA_LIST),
        Log("sel", IDC_FORMAT),       Log("click", IDC_INCLUDE),    Log("click", IDC_REMOVE)};
    // The exact comparison also shows that no "kill" entry appears, although the focus leaves the
    // tabs, the report list and the drop-down list along the way.
    EXPECT_EQ(dialog.log, expected);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_INCLUDE));
}

TEST(DialogEvents, FocusLostRunsBeforeThePressThatTookTheFocus) {
    struct CCase {
        int nPressed;
        const char* pszEvent;
    };
    const CCase cases[] = {{IDC_REMOVE, "click"},
                           {IDC_INCLUDE, "click"},
                           {IDC_SIZE_BYTE, "click"},
                           {IDC_FORMULA_TABS, "sel"},
                           {IDC_FORMULA_LIST, "click"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nPressed);
        // A new dialog for each case starts with an empty log and with the focus not yet on the
        // pressed control.
        CRecordingDialog dialog(IDD_MAIN);
        ASSERT_TRUE(ShowActive(dialog));
        FillLists(dialog);
        dialog.GetDlgItem(IDC_COMMENTS)->setFocus();
        QTest::keyClicks(dialog.GetDlgItem(IDC_COMMENTS), "typed");
        QWidget* pTarget = dialog.GetDlgItem(c.nPressed);
        QPoint at = pTarget->rect().center();
        if (c.nPressed == IDC_FORMULA_TABS) {
            // The centre of the strip need not lie on a tab, and pressing tab 0 would change no
            // selection, so the press goes to the middle of tab 1.
            at = dialog.GetTabStrip(c.nPressed)->tabRect(1).center();
        } else if (c.nPressed == IDC_FORMULA_LIST) {
            // The rows are drawn in the viewport, and RowCentre gives its point in the viewport's
            // coordinates. The focus is still expected on the list itself.
            pTarget = dialog.GetReportList(c.nPressed)->viewport();
            at = RowCentre(dialog.GetReportList(c.nPressed), 1);
        }
        QTest::mouseClick(pTarget, Qt::LeftButton, {}, at);
        const std::vector<std::string> expected = {Log("kill", IDC_COMMENTS),
                                                   Log(c.pszEvent, c.nPressed)};
        EXPECT_EQ(dialog.log, expected);
        EXPECT_EQ(FocusedId(dialog), c.nPressed);
    }
}

TEST(DialogEvents, FocusLostIsNotRunWhenTheWholeWindowLosesTheFocus) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.GetDlgItem(IDC_EXPRESSION)->setFocus();
    CDialog other(GetDialogTemplate(IDD_NOTE));
    ASSERT_TRUE(ShowActive(other));
    EXPECT_TRUE(dialog.log.empty());
    // With the second window out of the way the first becomes active again, and its focus must be
    // back on the same field.
    other.hide();
    ASSERT_TRUE(ShowActive(dialog));
    EXPECT_EQ(FocusedId(dialog), IDC_EXPRESSION);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // One entry for the Tab key shows that the handler does run for this field, so the empty log
    // above was not for want of one, and that the switch of windows was not reported late.
    EXPECT_EQ(dialog.log, std::vector<std::string>{Log("kill", IDC_EXPRESSION)});
}

// Enter leaves the focus where it is; an edit field's text is committed
// first, through its focus-lost handler, as leaving the field would.
TEST(DialogEvents, EnterCommitsTheFocusedFieldThenPressesTheDefaultButton) {
    struct CCase {
        int nFocused;
        std::vector<std::string> log;
    };
    // The four edit fields commit before the default button is pressed. The check box, the
    // drop-down list and the tabs have nothing to commit, so they log the click alone. A focused
    // push button takes Enter for itself, so Remove is clicked instead of Generate.
    const CCase cases[] = {
        {IDC_EXPRESSION, {Log("kill", IDC_EXPRESSION), Log("click", IDC_GENERATE)}},
        {IDC_COMMENTS, {Log("kill", IDC_COMMENTS), Log("click", IDC_GENERATE)}},
        {IDC_RANGE_END, {Log("kill", IDC_RANGE_END), Log("click", IDC_GENERATE)}},
        {IDC_OUTPUT_FILE, {Log("kill", IDC_OUTPUT_FILE), Log("click", IDC_GENERATE)}},
        {IDC_OVERWRITE, {Log("click", IDC_GENERATE)}},
        {IDC_FORMAT, {Log("click", IDC_GENERATE)}},
        {IDC_FORMULA_TABS, {Log("click", IDC_GENERATE)}},
        {IDC_REMOVE, {Log("click", IDC_REMOVE)}}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nFocused);
        CRecordingDialog dialog(IDD_MAIN);
        ASSERT_TRUE(ShowActive(dialog));
        FillLists(dialog);
        dialog.GetDlgItem(c.nFocused)->setFocus();
        QTest::keyClick(dialog.GetDlgItem(c.nFocused), Qt::Key_Return);
        EXPECT_EQ(dialog.log, c.log);
        // The "kill" entry came without the focus moving: the field still has it after the
        // button's handler ran.
        EXPECT_EQ(FocusedId(dialog), c.nFocused);
    }
}

TEST(DialogEvents, EnterWithTheDefaultButtonDisabledCommitsNothing) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.EnableDlgItem(IDC_GENERATE, false);
    dialog.GetDlgItem(IDC_EXPRESSION)->setFocus();
    QTest::keyClick(dialog.GetDlgItem(IDC_EXPRESSION), Qt::Key_Return);
    // Neither "kill" nor "click" may appear: the commit belongs to pressing the button, so it is
    // left out when the button cannot be pressed.
    EXPECT_TRUE(dialog.log.empty());
}

TEST(DialogEvents, EnterInTheCommentsFieldBreaksNoLineButCtrlEnterDoes) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    QWidget* pComments = dialog.GetDlgItem(IDC_COMMENTS);
    pComments->setFocus();
    QTest::keyClicks(pComments, "ab");
    QTest::keyClick(pComments, Qt::Key_Return);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COMMENTS), "ab");
    QTest::keyClick(pComments, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(pComments, "c");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COMMENTS), "ab\nc");
    // The log holds one commit and one click, both from the plain Enter; Ctrl+Enter added only the
    // line break. The outer parentheses keep the macro from splitting its argument at the comma
    // inside the braces.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{Log("kill", IDC_COMMENTS), Log("click", IDC_GENERATE)}));
}

TEST(DialogEvents, EscapeAndTheCloseBoxRunOnCancel) {
    // Counts each call of OnCancel and passes it to the base class only while bEnd is set. With
    // bEnd false the call returns without ending the dialog, which is how a derived dialog refuses
    // to close.
    class CCounting : public CDialog {
    public:
        CCounting() : CDialog(GetDialogTemplate(IDD_HELP)) {}
        void OnCancel() override {
            ++nCancels;
            if (bEnd) {
                CDialog::OnCancel();
            }
        }
        int nCancels = 0;
        bool bEnd = true;
    };
    CCounting dialog;
    // DoModal does not return until the dialog ends, so the key press is queued beforehand and
    // runs from the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    QTimer::singleShot(0, &dialog, [&] {
        dialog.bEnd = false;
        dialog.close();  // refused: OnCancel did not end the dialog
        // Read between the two calls of close(), since the second one ends the dialog and hides
        // it.
        const bool bStillOpen = dialog.isVisible();
        dialog.bEnd = true;
        dialog.close();
        dialog.setProperty("stillOpen", bStillOpen);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.property("stillOpen").toBool());
    // Escape in the first run, then the refused and the accepted close in the second, make three.
    EXPECT_EQ(dialog.nCancels, 3);
}

TEST(DialogEvents, UnhandledOkAndCancelButtonsEndTheDialog) {
    struct CCase {
        int nAction;  // a button to click, or 0 for Enter in the edit field
        int nResult;
    };
    for (const CCase c : {CCase{IDOK, IDOK}, CCase{IDCANCEL, IDCANCEL}, CCase{0, IDOK}}) {
        CDialog dialog(GetDialogTemplate(IDD_EDIT_STRING));
        // The lambda holds c and dialog by reference. That works because it runs inside DoModal,
        // before this pass of the loop ends.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.nAction != 0) {
                QTest::mouseClick(dialog.GetDlgItem(c.nAction), Qt::LeftButton);
            } else {
                QTest::keyClick(dialog.GetDlgItem(IDC_EDIT_STRING), Qt::Key_Return);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.nResult);
    }
}

TEST(DialogEvents, TheFirstControlThatTakesTheFocusHasItWhenTheDialogRuns) {
    CRecordingDialog dialog(IDD_MAIN);
    int nFocused = 0;
    QTimer::singleShot(0, &dialog, [&] {
        // A control has the focus only once its window is active, hence the wait. EXPECT is used
        // because a failing ASSERT would leave the lambda before EndDialog, and DoModal would not
        // return.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        nFocused = FocusedId(dialog);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(nFocused, IDC_FORMULA_TABS);
}

// Typing into an edit field reports a change for every keystroke; texts set
// from code report none. Every routed event is followed by OnEventRouted.
TEST(DialogEvents, TypingReportsChangesAndEveryEventIsFollowedByTheRoutedHook) {
    // Adds two kinds of entry to the recorded log: "change" for the two edit fields bound here,
    // and "routed" from the hook, whatever the kind of event. Both go into the same vector, so
    // their order can be checked.
    class CHooked : public CRecordingDialog {
    public:
        CHooked() : CRecordingDialog(IDD_MAIN) {
            for (int nId : {IDC_EXPRESSION, IDC_COMMENTS}) {
                // nId is captured by value, as the loop variable is gone by the time the handler
                // runs.
                Bind(ENotify::Change, nId, [this, nId] { log.push_back(Log("change", nId)); });
            }
        }
        void OnEventRouted(ENotify, int nId) override { log.push_back(Log("routed", nId)); }
    };
    CHooked dialog;
    ASSERT_TRUE(ShowActive(dialog));
    dialog.SetDlgItemText(IDC_EXPRESSION, "0");
    dialog.SetDlgItemText(IDC_COMMENTS, "note");
    EXPECT_TRUE(dialog.log.empty());

    dialog.GetDlgItem(IDC_EXPRESSION)->setFocus();
    QTest::keyClicks(dialog.GetDlgItem(IDC_EXPRESSION), "ab");
    QTest::mouseClick(dialog.GetDlgItem(IDC_COMMENTS), Qt::LeftButton);
    QTest::keyClicks(dialog.GetDlgItem(IDC_COMMENTS), "c");
    // Two letters give two change and routed pairs. The click into the comments field adds the
    // commit of the expression field but no entry of its own, and the last letter gives the final
    // pair.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{
                              Log("change", IDC_EXPRESSION), Log("routed", IDC_EXPRESSION),
                              Log("change", IDC_EXPRESSION), Log("routed", IDC_EXPRESSION),
                              Log("kill", IDC_EXPRESSION), Log("routed", IDC_EXPRESSION),
                              Log("change", IDC_COMMENTS), Log("routed", IDC_COMMENTS)}));
    dialog.log.clear();
    QTest::mouseClick(dialog.GetDlgItem(IDC_REMOVE), Qt::LeftButton);
    // One press causes two events, and the hook follows each of them: it runs for the commit
    // before the click handler starts, not once at the end.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{Log("kill", IDC_COMMENTS), Log("routed", IDC_COMMENTS),
                                        Log("click", IDC_REMOVE), Log("routed", IDC_REMOVE)}));
}
