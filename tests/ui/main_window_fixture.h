// The main window built with the recording fakes and without the splash,
// initialised and active, with helpers that act on controls by number the
// way the user does (mouse, keys), so that focus changes and their commits
// happen as on a desktop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document_setup.h"
#include "fakes.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

// Runs fn on the next modal dialog that opens, other than pAbove (the dialog
// that opens it, when dialogs nest). Call it before the action that opens
// the dialog; fn must end the dialog. Fails the test when no dialog opens
// within five seconds.
inline void WhenModalOpens(std::function<void(CDialog&)> fn, const QWidget* pAbove = nullptr) {
    auto* pTimer = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, deadline, pAbove, fn] {
        auto* pDialog = qobject_cast<CDialog*>(QApplication::activeModalWidget());
        if (pDialog != nullptr && pDialog != pAbove && pDialog->isVisible()) {
            pTimer->stop();
            pTimer->deleteLater();
            fn(*pDialog);
        } else if (deadline.hasExpired()) {
            pTimer->stop();
            pTimer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    pTimer->start(5);
}

// A click with the left button where the control reacts to it: the centre
// of a push button, the indicator of a radio button or check box.
inline void ClickWidget(QWidget* pWidget) {
    QPoint at = pWidget->rect().center();
    if (qobject_cast<QRadioButton*>(pWidget) || qobject_cast<QCheckBox*>(pWidget)) {
        at = QPoint(pWidget->height() / 2 + 1, pWidget->height() / 2);
    }
    QTest::mouseClick(pWidget, Qt::LeftButton, {}, at);
}

// Replaces the text of an edit field by typing into it: a click gives it the
// focus, Ctrl+A and Delete clear it, then the keys of strText. A completion
// list that the keys open is closed with Escape, as the user who goes on to
// another control would.
inline void TypeInto(QWidget* pEdit, const std::string& strText) {
    QTest::mouseClick(pEdit, Qt::LeftButton, {}, QPoint(4, pEdit->height() / 2));
    QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, QString::fromStdString(strText));
    if (QWidget* pList = QApplication::activePopupWidget()) {
        QTest::keyClick(pList, Qt::Key_Escape);
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : dlg(fakes.Get(), false) {
        CDialog::SetMainWindow(&dlg);
        dlg.OnInitDialog();
        dlg.activateWindow();
        bActive = QTest::qWaitForWindowActive(&dlg);
        // DoModal gives the first control that takes the focus the focus.
        dlg.GetDlgItem(IDC_FORMULA_TABS)->setFocus(Qt::OtherFocusReason);
    }

    void SetUp() override { ASSERT_TRUE(bActive) << "the main window did not become active"; }

    // Clicks control nId as the user does; it takes the focus first.
    void Click(int nId) { ClickWidget(dlg.GetDlgItem(nId)); }
    void ClickTab(int nIndex) {
        CTabStrip* pTabs = dlg.GetTabStrip(IDC_FORMULA_TABS);
        QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(nIndex).center());
    }
    // The "(New)" tab, the last one.
    void ClickNewTab() { ClickTab(dlg.GetTabStrip(IDC_FORMULA_TABS)->GetItemCount() - 1); }
    void ClickListRow(int nRow) {
        CReportList* pList = dlg.GetReportList(IDC_FORMULA_LIST);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(pList->topLevelItem(nRow)).center());
    }
    // Moves the focus to control nId, as the Tab key would.
    void Focus(int nId) { dlg.GetDlgItem(nId)->setFocus(Qt::TabFocusReason); }
    // Types strText into edit field nId in place of its text; the field keeps
    // the focus, so nothing is committed yet.
    void Type(int nId, const std::string& strText) { TypeInto(dlg.GetDlgItem(nId), strText); }
    // Picks the entry at nIndex of drop-down list nId, as a click in the
    // opened list does.
    void Choose(int nId, int nIndex) {
        QComboBox* pList = dlg.GetDropDownList(nId);
        pList->setCurrentIndex(nIndex);
        emit pList->activated(nIndex);
    }
    // Types strText into the integer row's bits field and leaves it for the
    // expression.
    void TypeBits(const std::string& strText) {
        Focus(IDC_INT_BITS);
        dlg.GetEdit(IDC_INT_BITS)->clear();
        Type(IDC_INT_BITS, strText);
        Focus(IDC_EXPRESSION);
    }
    // Enter on the control that has the focus.
    void PressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    // Keys pressed on the control that has the focus, in the active window
    // (once a dialog over it has closed, the window manager gives it back).
    void PressKeys(QKeyCombination keys) {
        if (QApplication::activeWindow() != &dlg) {
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        }
        QWidget* pFocused = QApplication::focusWidget();
        QTest::keyClick(pFocused != nullptr ? pFocused : &dlg, keys.key(),
                        keys.keyboardModifiers());
    }

    CFormula& Formula(int nIndex) { return *dlg.GetProject().m_formulas.at(nIndex); }
    int SelectedTab() const { return dlg.GetTabStrip(IDC_FORMULA_TABS)->GetCurSel(); }
    std::vector<std::string> TabCaptions() const {
        const CTabStrip* pTabs = dlg.GetTabStrip(IDC_FORMULA_TABS);
        std::vector<std::string> captions;
        for (int i = 0; i < pTabs->GetItemCount(); ++i) {
            captions.push_back(pTabs->GetItemText(i));
        }
        return captions;
    }
    // The report list's rows: "Formula" and "Inc?".
    std::vector<std::pair<std::string, std::string>> ListRows() const {
        const CReportList* pList = dlg.GetReportList(IDC_FORMULA_LIST);
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < pList->GetItemCount(); ++i) {
            rows.emplace_back(pList->GetItemText(i, 0), pList->GetItemText(i, 1));
        }
        return rows;
    }

    CFakePlatform fakes;
    CMainDialog dlg;
    bool bActive = false;
};
