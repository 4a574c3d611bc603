// Escape in a text field with typing not yet committed puts the text back
// and goes no further; a completion list or a menu over the field takes its
// own Escape; the message box's safe questions default to Cancel.
#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

#include "generate/presets.h"
#include "main_window_fixture.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"
#include "ui/edit_string_dialog.h"
#include "ui/field_revert.h"
#include "ui/formula_field.h"
#include "ui/platform/qt_platform.h"

namespace {

QLineEdit* Expression(CMainDialog& dlg) {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EXPRESSION));
}

}  // namespace

// The new user's try: typing in the formula field, Escape (as one closes a
// completion list), Space. Escape puts the formula back and closes nothing;
// Space is typed into the field; nothing asks and nothing is saved.
TEST_F(MainWindowTest, EscapeAfterTypingPutsTheFormulaBackAndClosesNothing) {
    CTempDir temp;
    const std::string strPath = temp.Path("sine.svx");
    CProject project;
    project.m_formulas[0]->m_strExpression = "sin(%x)";
    ASSERT_TRUE(SaveProjectFile(strPath, project, CProjectSettings()).bSaved);
    const std::string strBytes = ReadBytes(strPath);
    dlg.LoadProjectFromPath(strPath, false);
    ASSERT_EQ(Expression(dlg)->text(), QStringLiteral("sin(%x)"));

    Type(IDC_EXPRESSION, "*(127, sin(");
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(Expression(dlg), Qt::Key_Escape);
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("sin(%x)"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(Expression(dlg)->hasFocus());
    QTest::keyClick(Expression(dlg), Qt::Key_Space);
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("sin(%x) "));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(Formula(0).m_strExpression, "sin(%x)");
    EXPECT_EQ(ReadBytes(strPath), strBytes);

    // The revert is one step of the field's undo: Ctrl+Z brings the typing
    // back.
    Type(IDC_EXPRESSION, "+(1, 2)");
    QTest::keyClick(Expression(dlg), Qt::Key_Escape);
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("sin(%x)"));
    QTest::keyClick(Expression(dlg), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("+(1, 2)"));
}

// With nothing left to put back, Escape reaches the window: here the close
// question, answered Cancel.
TEST_F(MainWindowTest, EscapeInAFieldAsCommittedReachesTheWindow) {
    Type(IDC_EXPRESSION, "%x");
    Focus(IDC_RANGE_END);  // commits the formula
    Focus(IDC_EXPRESSION);
    fakes.messageBox.answers = {EMessageResult::Cancel};
    QTest::keyClick(Expression(dlg), Qt::Key_Escape);
    ASSERT_EQ(fakes.messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes.messageBox.shown[0].strCaption, "Save Changes...");
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("%x"));
    EXPECT_TRUE(dlg.isVisible());
}

// The completion list takes the Escape that closes it: the typing stays,
// and only the next Escape puts it back.
TEST_F(MainWindowTest, EscapeClosingTheCompletionListGoesNoFurther) {
    QLineEdit* pEdit = Expression(dlg);
    QTest::mouseClick(pEdit, Qt::LeftButton, {}, QPoint(4, pEdit->height() / 2));
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::keyClicks(pEdit, QStringLiteral("+(1, s"));
    QWidget* pList = QApplication::activePopupWidget();
    ASSERT_NE(pList, nullptr);
    QTest::keyClick(pList, Qt::Key_Escape);
    EXPECT_FALSE(pList->isVisible());
    EXPECT_EQ(pEdit->text(), QStringLiteral("0+(1, s"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    QTest::keyClick(pEdit, Qt::Key_Escape);
    EXPECT_EQ(pEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

// The field's menu takes the Escape that closes it.
TEST_F(MainWindowTest, EscapeClosingTheFieldsMenuGoesNoFurther) {
    QLineEdit* pEdit = Expression(dlg);
    Type(IDC_EXPRESSION, "42");
    bool bMenuOpened = false;
    QTimer::singleShot(0, pEdit, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        bMenuOpened = pMenu != nullptr;
        if (pMenu != nullptr) {
            QTest::keyClick(pMenu, Qt::Key_Escape);
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                pEdit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(pEdit, &menuEvent);
    EXPECT_TRUE(bMenuOpened);
    EXPECT_EQ(pEdit->text(), QStringLiteral("42"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

// The committed text can come from the caller, as a window that commits
// without the focus leaving the field needs; a multi-line field reverts
// the same way.
TEST(RevertOnEscape, PutsBackWhatTheCallerCommitted) {
    QWidget window;
    auto* pLine = new QLineEdit(&window);
    auto* pPlain = new QPlainTextEdit(&window);
    QString committed = QStringLiteral("stored");
    auto* pLineRevert = new CRevertOnEscape(
        pLine, [&committed] { return committed; }, &window);
    auto* pPlainRevert = new CRevertOnEscape(pPlain, {}, &window);
    pPlain->setPlainText(QStringLiteral("line 1\nline 2"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    pLine->setFocus();
    QTest::keyClicks(pLine, QStringLiteral("typed"));
    EXPECT_TRUE(pLineRevert->HasUncommittedTyping());
    QTest::keyClick(pLine, Qt::Key_Escape);
    EXPECT_EQ(pLine->text(), QStringLiteral("stored"));
    committed = QStringLiteral("storedmore");
    QTest::keyClicks(pLine, QStringLiteral("more"));
    EXPECT_FALSE(pLineRevert->HasUncommittedTyping());

    pPlain->setFocus();
    pPlain->moveCursor(QTextCursor::End);
    QTest::keyClicks(pPlain, QStringLiteral(" and more"));
    EXPECT_TRUE(pPlainRevert->HasUncommittedTyping());
    QTest::keyClick(pPlain, Qt::Key_Escape);
    EXPECT_EQ(pPlain->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_FALSE(pPlainRevert->HasUncommittedTyping());
}

// In the edit-string dialog, the first Escape after typing puts the
// caller's text back and the dialog stays; the second cancels it.
TEST(EditStringDialog, EscapeFirstPutsTheTextBackThenCancels) {
    CEditStringDialog dlg;
    dlg.m_strValue = "Formula_1";
    QString afterFirst;
    bool bOpenAfterFirst = false;
    QTimer::singleShot(0, &dlg, [&] {
        QWidget* pEdit = dlg.GetDlgItem(IDC_EDIT_STRING);
        QTest::keyClicks(pEdit, QStringLiteral("Speed"));
        QTest::keyClick(pEdit, Qt::Key_Escape);
        afterFirst = qobject_cast<QLineEdit*>(pEdit)->text();
        bOpenAfterFirst = dlg.isVisible();
        QTest::keyClick(pEdit, Qt::Key_Escape);
    });
    QTimer::singleShot(5000, &dlg, [&dlg] { dlg.EndDialog(-1); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(afterFirst, QStringLiteral("Formula_1"));
    EXPECT_TRUE(bOpenAfterFirst);
    EXPECT_EQ(dlg.m_strValue, "Formula_1");
}

// The save question of the safe kind: Cancel is the default button, so
// Enter and Space answer Cancel; its access keys still give Save and
// Discard.
TEST(MessageBox, TheSafeSaveQuestionDefaultsToCancel) {
    struct CCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        EMessageResult result;
    };
    const CCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, EMessageResult::Cancel},
        {Qt::Key_Space, Qt::NoModifier, EMessageResult::Cancel},
        {Qt::Key_S, Qt::AltModifier, EMessageResult::Save},
        {Qt::Key_D, Qt::AltModifier, EMessageResult::Discard},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QString defaultText;
        QTimer::singleShot(0, [&c, &defaultText] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(pBox));
            if (pBox->defaultButton() != nullptr) {
                defaultText = pBox->defaultButton()->text();
            }
            QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : pBox;
            QTest::keyClick(pTarget, c.key, c.modifiers);
            QTimer::singleShot(2000, pBox, [pBox] {
                ADD_FAILURE() << "the key did not answer";
                pBox->reject();
            });
        });
        CQtMessageBox box;
        EXPECT_EQ(box.Show(nullptr, EMessageIcon::Question, EMessageButtons::SaveDiscardCancelSafe,
                           "Save Changes...", "Save changes to sine.svx?"),
                  c.result);
        EXPECT_EQ(defaultText, QStringLiteral("&Cancel"));
    }
}

// Every text field puts back what the document holds for it, also after a
// commit that left the focus in the field.
TEST_F(MainWindowTest, EscapeInEachFieldPutsBackTheDocumentsText) {
    for (int nId :
         {IDC_EXPRESSION, IDC_OUTPUT_FILE, IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        SCOPED_TRACE(nId);
        QLineEdit* pEdit = dlg.GetEdit(nId);
        const QString before = pEdit->text();
        Focus(nId);
        pEdit->end(false);
        Type(nId, "12x");
        ASSERT_NE(pEdit->text(), before);
        QTest::keyClick(pEdit, Qt::Key_Escape);
        EXPECT_EQ(pEdit->text(), before);
        EXPECT_TRUE(dlg.isVisible());
    }
    // A preset commits the formula while the field keeps the focus: Escape
    // after more typing goes back to the preset, not to the text before it.
    Focus(IDC_EXPRESSION);
    CPreset preset;
    preset.strText = "cos(%x)";
    dlg.ApplyPreset(preset);
    ASSERT_TRUE(Expression(dlg)->hasFocus());
    Expression(dlg)->end(false);
    Type(IDC_EXPRESSION, "+");
    QTest::keyClick(Expression(dlg), Qt::Key_Escape);
    EXPECT_EQ(Expression(dlg)->text(), QStringLiteral("cos(%x)"));

    auto* pComments = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(IDC_COMMENTS));
    const QString comments = pComments->toPlainText();
    Focus(IDC_COMMENTS);
    Type(IDC_COMMENTS, "note");
    QTest::keyClick(pComments, Qt::Key_Escape);
    EXPECT_EQ(pComments->toPlainText(), comments);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}
