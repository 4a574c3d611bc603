// Ctrl+S saves to the project's own file, Ctrl+O loads, and a .svx file
// dropped on the window is loaded as Load loads it, with its question about
// unsaved changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "commands_window.h"
#include "projectfile/project_file.h"
#include "ui/document/project_document.h"

namespace {

class KeysAndDrops : public CommandsWindow {
protected:
    // A project whose formula holds strExpression, saved at strName.
    std::string SaveOther(const std::string& strName, const std::string& strExpression) {
        CProject other;
        other.GetFormula(0)->m_strExpression = strExpression;
        const std::string strPath = temp().Path(strName);
        EXPECT_TRUE(SaveProjectFile(strPath, other, CProjectSettings()).bSaved);
        return strPath;
    }
    // Drags strPath over pTarget and drops it there: whether the drag was
    // accepted. The file is loaded once the drop has ended.
    bool DropFile(QWidget* pTarget, const std::string& strPath) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(strPath))});
        const QPoint at = pTarget->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }
};

TEST_F(KeysAndDrops, CtrlSSavesToTheProjectsOwnFileWithoutADialog) {
    // A project without a file: the Save dialog.
    fakes().fileDialogs.answers = {temp().Path("mine.svx")};
    PressKeys(Qt::CTRL | Qt::Key_S);
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
    EXPECT_TRUE(fakes().fileDialogs.calls[0].bSave);
    ASSERT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  mine.svx");

    // Then to that file, with the text still being typed.
    Type(IDC_EXPRESSION, "*(%x, 4)");
    PressKeys(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(fakes().fileDialogs.calls.size(), 1u);
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  mine.svx");
    const CLoadResult saved = LoadProjectFile(temp().Path("mine.svx"));
    ASSERT_TRUE(saved.project.has_value());
    EXPECT_EQ(saved.project->GetFormula(0)->m_strExpression, "*(%x, 4)");

    // The Save button keeps its dialog: Save As.
    fakes().fileDialogs.answers = {temp().Path("copy.svx")};
    Click(IDC_SAVE);
    EXPECT_EQ(fakes().fileDialogs.calls.size(), 2u);
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  copy.svx");
    EXPECT_TRUE(fakes().messageBox.shown.empty());
}

TEST_F(KeysAndDrops, CtrlOIsLoadWithItsQuestionAboutUnsavedChanges) {
    const std::string strPath = SaveOther("other.svx", "42");
    Click(IDC_SIZE_BYTE);
    fakes().messageBox.answers = {EMessageResult::Cancel};
    fakes().fileDialogs.answers = {strPath};
    PressKeys(Qt::CTRL | Qt::Key_O);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].strText, "Save changes to the new project?");
    EXPECT_TRUE(fakes().fileDialogs.calls.empty()) << "cancelled before the dialog";
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte);

    fakes().messageBox.answers = {EMessageResult::Discard};
    PressKeys(Qt::CTRL | Qt::Key_O);
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
    EXPECT_FALSE(fakes().fileDialogs.calls[0].bSave);
    EXPECT_EQ(Formula(0).m_strExpression, "42");
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  other.svx");
}

TEST_F(KeysAndDrops, ADroppedProjectFileIsLoadedAsLoadLoadsIt) {
    const std::string strFirst = SaveOther("first.svx", "1");
    const std::string strSecond = SaveOther("Second.SVX", "2");
    EXPECT_TRUE(DropFile(&window(), strFirst));
    EXPECT_EQ(Formula(0).m_strExpression, "1");
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  first.svx");
    EXPECT_EQ(fakes().profile.WritesIn("Config").back(),
              (CFakeProfile::CWrite{"Config", "LastLoadDir", temp().Path("")}));

    // Over a text field too; unsaved changes are asked about first.
    Click(IDC_INCLUDE);
    fakes().messageBox.answers = {EMessageResult::Cancel};
    EXPECT_TRUE(DropFile(window().GetDlgItem(IDC_EXPRESSION), strSecond));
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].strText, "Save changes to first.svx?");
    EXPECT_EQ(Formula(0).m_strExpression, "1");
    fakes().messageBox.answers = {EMessageResult::Discard};
    EXPECT_TRUE(DropFile(window().GetDlgItem(IDC_EXPRESSION), strSecond));
    EXPECT_EQ(Formula(0).m_strExpression, "2");
    EXPECT_EQ(window().GetDlgItemText(IDC_EXPRESSION), "2");

    // Anything else is not taken.
    WriteBytes(temp().Path("notes.txt"), "text");
    EXPECT_FALSE(DropFile(&window(), temp().Path("notes.txt")));
    EXPECT_EQ(Formula(0).m_strExpression, "2");
}

// The window's commands are actions: each has its keys once, and triggering
// it runs the command as its button or key does.
TEST_F(KeysAndDrops, TheCommandsAreActionsWithTheirKeys) {
    const auto has = [](const QAction* pAction, QKeyCombination key) {
        return pAction->shortcuts().contains(QKeySequence(key));
    };
    EXPECT_TRUE(has(window().GetUndoAction(), Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(has(window().GetRedoAction(), Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(has(window().GetRedoAction(), Qt::CTRL | Qt::Key_Y));
    EXPECT_TRUE(has(window().GetSaveAction(), Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(has(window().GetLoadAction(), Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window().GetSaveAsAction()->toolTip().toStdString(),
              window().GetDlgItem(IDC_SAVE)->toolTip().toStdString());
    EXPECT_EQ(window().GetLoadAction()->toolTip().toStdString(),
              window().GetDlgItem(IDC_LOAD)->toolTip().toStdString());

    // Save As asks for the file; the answer is where the project goes.
    const std::string strPath = temp().Path("saved.svx");
    fakes().fileDialogs.answers = {strPath};
    window().GetSaveAsAction()->trigger();
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
    EXPECT_TRUE(fakes().fileDialogs.calls[0].bSave);
    EXPECT_EQ(window().GetDocument().GetPath(), strPath);
    EXPECT_FALSE(window().IsProjectModified());

    // A change, then Undo and Redo through their actions.
    Click(IDC_SIZE_BYTE);
    ASSERT_EQ(window().GetProject().GetFormula(0)->m_nDataSize, kDataSizeByte);
    window().GetUndoAction()->trigger();
    EXPECT_EQ(window().GetProject().GetFormula(0)->m_nDataSize, kDataSizeWord);
    EXPECT_FALSE(window().IsProjectModified());
    window().GetRedoAction()->trigger();
    EXPECT_EQ(window().GetProject().GetFormula(0)->m_nDataSize, kDataSizeByte);
    EXPECT_TRUE(window().IsProjectModified());
}

}  // namespace

// Ctrl+Tab and Ctrl+PageDown go to the next formula tab, Ctrl+Shift+Tab and
// Ctrl+PageUp to the previous one, round the formulae: "(New)" is no stop,
// so no key adds a formula.
TEST_F(KeysAndDrops, CtrlTabAndCtrlPageKeysMoveBetweenTheFormulae) {
    window().GetDocument().AddNewFormula();
    window().GetDocument().AddNewFormula();
    window().SelectFormulaIndex(0);
    window().GetDlgItem(IDC_EXPRESSION)->setFocus();
    struct CKey {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        int nIndex;  // the formula shown afterwards
    };
    const CKey keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const CKey& key : keys) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key.nKey), key.modifiers);
        EXPECT_EQ(window().GetDocument().GetCurrentIndex(), key.nIndex) << key.nKey;
    }
    EXPECT_EQ(window().GetProject().GetCount(), 3);
}
