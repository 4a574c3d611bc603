// The undo history of the window: a series of changes undone and redone
// step by step, a focused field's own undo first, typed text never lost to a
// redo, a new history after Load, and the change mark following the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_window.h"
#include "projectfile/project_file.h"

namespace {

class UndoWindow : public CommandsWindow {
protected:
    // The project as a file would hold it, with the formula numbers to come.
    struct CState {
        std::vector<std::uint8_t> bytes;
        std::uint32_t nNextId = 0;
        bool operator==(const CState&) const = default;
    };
    CState State() const {
        return {StoreProjectBytes(dlg.GetProject(), dlg.SettingsAsShown()),
                dlg.GetProject().m_nNextId};
    }
    void Undo() { PressKeys(Qt::CTRL | Qt::Key_Z); }
    void Redo() { PressKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z); }
    // Types strText into nId and leaves the field, which commits it.
    void Commit(int nId, const std::string& strText) {
        Type(nId, strText);
        Focus(IDC_GENERATE);
    }
    void Rename(const std::string& strName) {
        WhenModalOpens([strName](CDialog& edit) {
            TypeInto(edit.GetDlgItem(IDC_EDIT_STRING), strName);
            ClickWidget(edit.GetDlgItem(IDOK));
        });
        Click(IDC_RENAME);
        // The window manager gives the window the focus back.
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
};

// Every step is undone to exactly the state before it, and redone to
// exactly the state after it, the formula numbers to come included.
TEST_F(UndoWindow, ASeriesOfChangesIsUndoneAndRedoneStepByStep) {
    std::vector<CState> states = {State()};
    const auto step = [&](const std::function<void()>& change) {
        change();
        states.push_back(State());
        ASSERT_NE(states.back(), states[states.size() - 2]) << "a step that changes nothing";
    };
    step([&] { Commit(IDC_EXPRESSION, "*(%x, 3)"); });
    step([&] { ClickNewTab(); });
    step([&] { Commit(IDC_EXPRESSION, "+(%Formula_1, 1)"); });
    step([&] {
        ClickTab(0);
        fakes().messageBox.answers = {EMessageResult::Ok};  // change the reference too
        Rename("Base");
    });
    ASSERT_EQ(window().GetProject().GetFormula(1)->m_strExpression, "+(%Base, 1)");
    step([&] { ClickNewTab(); });
    step([&] {
        ClickListRow(2);
        Click(IDC_UP);
    });
    step([&] {
        ClickTab(0);
        fakes().messageBox.answers = {EMessageResult::Ok};  // removed although referred to
        Click(IDC_REMOVE);
    });
    step([&] { Click(IDC_SIZE_BYTE); });
    step([&] { Commit(IDC_RANGE_END, "100"); });
    const int nSteps = static_cast<int>(states.size()) - 1;
    std::string strCommands;
    for (int i = 0; i < window().GetUndoStack().count(); ++i) {
        strCommands += window().GetUndoStack().text(i).toStdString() + "; ";
    }
    ASSERT_EQ(window().GetUndoStack().count(), nSteps) << strCommands;

    for (int i = nSteps; i > 0; --i) {
        Undo();
        EXPECT_EQ(State(), states[static_cast<std::size_t>(i - 1)]) << "undoing step " << i;
    }
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Formula_1", "(New)"}));
    EXPECT_EQ(window().GetDlgItemText(IDC_EXPRESSION), "0");
    for (int i = 1; i <= nSteps; ++i) {
        Redo();
        EXPECT_EQ(State(), states[static_cast<std::size_t>(i)]) << "redoing step " << i;
    }
    // The panel shows the formula the last step changed.
    EXPECT_EQ(window().GetDlgItemText(IDC_RANGE_END), "100");
    EXPECT_TRUE(window().IsDlgButtonChecked(IDC_SIZE_BYTE));

    // Undone, an added formula gives its number back.
    for (int i = 0; i < nSteps; ++i) {
        Undo();
    }
    ClickNewTab();
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Formula_1", "Formula_2", "(New)"}));
}

// While a field has typing of its own to undo, the keys undo that; then the
// project's changes. Redo goes the same way.
TEST_F(UndoWindow, AFocusedFieldUndoesItsOwnTypingFirst) {
    for (const int nId : {IDC_EXPRESSION, IDC_COMMENTS, IDC_RANGE_END}) {
        SCOPED_TRACE(nId);
        const std::string strBefore = window().GetDlgItemText(nId);
        Click(IDC_SIZE_BYTE);
        Type(nId, "abc");
        for (int i = 0; i < 5 && window().GetDlgItemText(nId) != strBefore; ++i) {
            Undo();
            EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte) << "the field's own undo first";
        }
        ASSERT_EQ(window().GetDlgItemText(nId), strBefore);
        Undo();
        EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeWord);
        EXPECT_EQ(window().GetDlgItem(nId)->hasFocus(), true);
        Redo();  // the field has nothing to redo now: the project's
        EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte);
        Undo();
        Focus(IDC_GENERATE);
        EXPECT_FALSE(window().IsProjectModified());
    }
}

// Text typed after an undo is a new change: a redo never writes over it.
TEST_F(UndoWindow, TypedTextIsKeptAndEndsWhatCouldBeRedone) {
    Click(IDC_SIZE_BYTE);
    Undo();
    ASSERT_EQ(Formula(0).m_nDataSize, kDataSizeWord);
    Type(IDC_EXPRESSION, "7");  // the field has nothing of its own to redo
    Redo();
    EXPECT_EQ(Formula(0).m_strExpression, "7");
    EXPECT_EQ(window().GetDlgItemText(IDC_EXPRESSION), "7");
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeWord);
    EXPECT_FALSE(window().GetUndoStack().canRedo());
}

TEST_F(UndoWindow, LoadStartsANewHistory) {
    CProject other;
    other.GetFormula(0)->m_strExpression = "42";
    ASSERT_TRUE(SaveProjectFile(temp().Path("other.svx"), other, CProjectSettings()).bSaved);
    Click(IDC_SIZE_BYTE);
    Click(IDC_INCLUDE);
    fakes().messageBox.answers = {EMessageResult::Discard};
    fakes().fileDialogs.answers = {temp().Path("other.svx")};
    Click(IDC_LOAD);
    ASSERT_EQ(Formula(0).m_strExpression, "42");
    EXPECT_EQ(window().GetUndoStack().count(), 0);
    Undo();
    EXPECT_EQ(Formula(0).m_strExpression, "42");
    EXPECT_TRUE(Formula(0).m_bIncluded);
    EXPECT_FALSE(window().IsProjectModified());
}

// Back at the state saved last, the title has no mark, whichever way the
// history went there.
TEST_F(UndoWindow, TheChangeMarkFollowsTheHistoryAroundASave) {
    const std::string kTitle = "Serivox  -  v1.1  -  saved.svx";
    Click(IDC_SIZE_BYTE);
    fakes().fileDialogs.answers = {temp().Path("saved.svx")};
    Click(IDC_SAVE);
    ASSERT_EQ(window().GetWindowText(), kTitle);
    Click(IDC_INCLUDE);
    EXPECT_EQ(window().GetWindowText(), kTitle + " *");
    Undo();
    EXPECT_EQ(window().GetWindowText(), kTitle);
    Undo();
    EXPECT_EQ(window().GetWindowText(), kTitle + " *");
    Redo();
    EXPECT_EQ(window().GetWindowText(), kTitle);
    Redo();
    EXPECT_EQ(window().GetWindowText(), kTitle + " *");
}

}  // namespace
