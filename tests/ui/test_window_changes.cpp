// Unsaved changes: every kind of change marks the title, which names the
// project's file; closing with unsaved changes asks to save them, through
// Escape and through the close box alike.
#include <gtest/gtest.h>

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

#include "commands_window.h"
#include "projectfile/project_file.h"

namespace {

constexpr const char* kTitle = "Serivox  -  v1.1";

class UnsavedChanges : public CommandsWindow {
protected:
    std::string Title() const { return dlg.GetWindowText(); }
    // The project and the settings as the window holds them, stored.
    std::vector<std::uint8_t> ShownBytes() const {
        return StoreProjectBytes(dlg.GetProject(), dlg.SettingsAsShown());
    }
    // Saves through the Save button and its dialog.
    void SaveAs(const std::string& strPath) {
        fakes().fileDialogs.answers = {strPath};
        Click(IDC_SAVE);
    }
    // Load, discarding unsaved changes when it asks.
    void LoadFrom(const std::string& strPath) {
        fakes().messageBox.answers = {EMessageResult::Discard};
        fakes().fileDialogs.answers = {strPath};
        Click(IDC_LOAD);
        fakes().messageBox.answers.clear();
    }
    // The format chosen as the user does, with the arrow key on the list.
    void ChooseNextFormat() {
        QWidget* pList = dlg.GetDlgItem(IDC_FORMAT);
        pList->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pList, Qt::Key_Down);
    }
};

TEST_F(UnsavedChanges, TheTitleNamesTheFileAndMarksChangesUntilTheyAreUndoneOrSaved) {
    EXPECT_EQ(Title(), kTitle);
    EXPECT_FALSE(dlg.IsProjectModified());

    // Typed text counts before it is committed, and typing the old text
    // back takes the mark away again.
    Type(IDC_EXPRESSION, "sin(%x)");
    EXPECT_EQ(Title(), std::string(kTitle) + " *");
    Type(IDC_EXPRESSION, "0");
    EXPECT_EQ(Title(), kTitle);
    Click(IDC_SIZE_BYTE);
    EXPECT_EQ(Title(), std::string(kTitle) + " *");
    EXPECT_TRUE(dlg.IsProjectModified());

    SaveAs(temp().Path("sine.svx"));
    EXPECT_EQ(Title(), std::string(kTitle) + "  -  sine.svx");
    EXPECT_FALSE(dlg.IsProjectModified());
    Click(IDC_OVERWRITE);
    EXPECT_EQ(Title(), std::string(kTitle) + "  -  sine.svx *");

    // Loading names the loaded file, unchanged.
    CProject other;
    ASSERT_TRUE(SaveProjectFile(temp().Path("other.svx"), other, CProjectSettings()).bSaved);
    LoadFrom(temp().Path("other.svx"));
    EXPECT_EQ(Title(), std::string(kTitle) + "  -  other.svx");
    EXPECT_FALSE(dlg.IsProjectModified());
    // A load that fails keeps the name and the state.
    Click(IDC_INCLUDE);
    LoadFrom(temp().Path("missing.svx"));
    EXPECT_EQ(Title(), std::string(kTitle) + "  -  other.svx *");
}

// Looking around is no change: choosing formulae by tab, key and list row,
// passing through the fields without typing, the help, and a run. Nor is a
// project just loaded, which then closes without a question.
TEST_F(UnsavedChanges, ViewingAndGeneratingLeaveTheProjectUnchanged) {
    Type(IDC_OUTPUT_FILE, temp().Path("table.inc"));
    ClickNewTab();
    ClickNewTab();
    SaveAs(temp().Path("three.svx"));
    const std::string strSaved = std::string(kTitle) + "  -  three.svx";
    ASSERT_EQ(Title(), strSaved);

    const std::vector<std::pair<const char*, std::function<void()>>> looks = {
        {"tab click", [this] { ClickTab(0); }},
        {"tab key", [this] { QTest::keyClick(dlg.GetDlgItem(IDC_FORMULA_TABS), Qt::Key_Right); }},
        {"list row", [this] { ClickListRow(2); }},
        {"fields passed",
         [this] {
             for (int nId : {IDC_EXPRESSION, IDC_COMMENTS, IDC_RANGE_START, IDC_RANGE_END,
                             IDC_RANGE_STEP, IDC_OUTPUT_FILE, IDC_FORMULA_TABS}) {
                 Focus(nId);
             }
         }},
        {"help",
         [this] {
             WhenModalOpens([](CDialog& help) { help.OnCancel(); });
             Click(IDC_FORMULA_HELP);
         }},
        {"Generate", [this] { Click(IDC_GENERATE); }},
    };
    for (const auto& [pszName, look] : looks) {
        SCOPED_TRACE(pszName);
        look();
        EXPECT_FALSE(dlg.IsProjectModified());
        EXPECT_EQ(Title(), strSaved);
    }
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_FALSE(ReadBytes(temp().Path("table.inc")).empty());

    Click(IDC_INCLUDE);
    LoadFrom(temp().Path("three.svx"));
    EXPECT_EQ(Title(), strSaved);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);  // whether to save the change
    ClickTab(1);
    QTest::keyClick(dlg.GetDlgItem(IDC_FORMULA_TABS), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(fakes().messageBox.shown.size(), 1u);
}

// Each kind of change the project can undergo marks it as changed, and is
// undone and redone with the keys, one command a change: undone, the project
// is the start-up one again and the mark goes; redone, it is the changed one.
class EveryChange;
struct CChangeCase {
    const char* pszName;
    std::function<void(EveryChange&)> change;
    int nChanges = 1;  // the commands it makes
};

void PrintTo(const CChangeCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class EveryChange : public UnsavedChanges, public testing::WithParamInterface<CChangeCase> {
public:
    void ClickControl(int nId) { Click(nId); }
    void TypeText(int nId, const std::string& strText) { Type(nId, strText); }
    void FocusControl(int nId) { Focus(nId); }
    void AddFormula() { ClickNewTab(); }
    void NextFormat() { ChooseNextFormat(); }
    void ClickRow(int nRow) { ClickListRow(nRow); }
    void ClickFirstTab() { ClickTab(0); }
    // Answers the edit-string dialog that the click on nId opens with strText.
    void EditString(int nId, const std::string& strText) {
        WhenModalOpens([strText](CDialog& edit) {
            TypeInto(edit.GetDlgItem(IDC_EDIT_STRING), strText);
            ClickWidget(edit.GetDlgItem(IDOK));
        });
        Click(nId);
    }
    // Clicks nId, whose file dialog answers strPath.
    void ChooseFile(int nId, const std::string& strPath) {
        fakes().fileDialogs.answers = {strPath};
        Click(nId);
    }
    std::string TempPath(const std::string& strName) { return temp().Path(strName); }
};

TEST_P(EveryChange, MarksTheProjectAsChangedAndIsUndoneAndRedone) {
    ASSERT_FALSE(dlg.IsProjectModified());
    const std::vector<std::uint8_t> start = ShownBytes();
    GetParam().change(*this);
    EXPECT_TRUE(dlg.IsProjectModified());
    EXPECT_EQ(Title(), std::string(kTitle) + " *");

    Focus(IDC_GENERATE);  // text typed last is committed
    const std::vector<std::uint8_t> changed = ShownBytes();
    EXPECT_EQ(dlg.GetUndoStack().count(), GetParam().nChanges);
    for (int i = 0; i < GetParam().nChanges; ++i) {
        PressKeys(Qt::CTRL | Qt::Key_Z);
    }
    EXPECT_EQ(ShownBytes(), start);
    EXPECT_FALSE(dlg.IsProjectModified());
    EXPECT_EQ(Title(), kTitle);
    for (int i = 0; i < GetParam().nChanges; ++i) {
        PressKeys(i % 2 == 0 ? Qt::CTRL | Qt::SHIFT | Qt::Key_Z : Qt::CTRL | Qt::Key_Y);
    }
    EXPECT_EQ(ShownBytes(), changed);
    EXPECT_EQ(Title(), std::string(kTitle) + " *");
    for (const CFakeMessageBox::CShown& box : fakes().messageBox.shown) {
        EXPECT_EQ(box.icon, EMessageIcon::Question) << box.strText;  // Use Size asks
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryChange,
    testing::Values(
        CChangeCase{"Expression", [](EveryChange& t) { t.TypeText(IDC_EXPRESSION, "1"); }},
        CChangeCase{"Comments", [](EveryChange& t) { t.TypeText(IDC_COMMENTS, "a note"); }},
        CChangeCase{"DataSize", [](EveryChange& t) { t.ClickControl(IDC_SIZE_DWORD); }},
        CChangeCase{"ByteOrder",
                    [](EveryChange& t) {
                        t.ClickControl(IDC_TYPE_FILENAME);  // enables the order buttons
                        t.ClickControl(IDC_ORDER_LITTLE);
                    },
                    2},
        CChangeCase{"Type", [](EveryChange& t) { t.ClickControl(IDC_TYPE_FILENAME); }},
        CChangeCase{"Inclusion", [](EveryChange& t) { t.ClickControl(IDC_INCLUDE); }},
        CChangeCase{"PovString",
                    [](EveryChange& t) {
                        t.NextFormat();
                        t.NextFormat();  // "Povray Frames" enables "POV str"
                        t.EditString(IDC_POV_STRING, "#declare %NAME = <%VALUE, 0>;");
                    },
                    3},
        CChangeCase{"BrowseInput",
                    [](EveryChange& t) {
                        t.ClickControl(IDC_TYPE_FILENAME);
                        t.ChooseFile(IDC_BROWSE_INPUT, "/data/in.bin");
                    },
                    2},
        CChangeCase{"NewFormula", [](EveryChange& t) { t.AddFormula(); }},
        CChangeCase{"Remove",
                    [](EveryChange& t) {
                        t.AddFormula();
                        t.ClickFirstTab();
                        t.ClickControl(IDC_REMOVE);
                    },
                    2},
        CChangeCase{"Up",
                    [](EveryChange& t) {
                        t.AddFormula();
                        t.ClickRow(1);
                        t.ClickControl(IDC_UP);
                    },
                    2},
        CChangeCase{"Rename", [](EveryChange& t) { t.EditString(IDC_RENAME, "Speed"); }},
        CChangeCase{"Format", [](EveryChange& t) { t.NextFormat(); }},
        CChangeCase{"Overwrite", [](EveryChange& t) { t.ClickControl(IDC_OVERWRITE); }},
        CChangeCase{"OutputFile", [](EveryChange& t) { t.TypeText(IDC_OUTPUT_FILE, "/x.inc"); }},
        CChangeCase{"BrowseOutput",
                    [](EveryChange& t) { t.ChooseFile(IDC_BROWSE_OUTPUT, "/tables/x.inc"); }},
        CChangeCase{"RangeStep",
                    [](EveryChange& t) {
                        t.TypeText(IDC_RANGE_STEP, "2");
                        t.FocusControl(IDC_RANGE_START);  // committed
                    }},
        CChangeCase{"UseSize",
                    [](EveryChange& t) {
                        WriteBytes(t.TempPath("in.bin"), std::string(1000, 'x'));
                        t.ClickControl(IDC_TYPE_FILENAME);
                        t.ChooseFile(IDC_BROWSE_INPUT, t.TempPath("in.bin"));
                        t.ClickControl(IDC_USE_SIZE);  // its question is answered OK
                    },
                    3}),
    [](const testing::TestParamInfo<CChangeCase>& info) { return info.param.pszName; });

// Closing: Escape and the close box of the window manager both reach the
// window's Cancel handling, which the close box test calls through close().
enum class EClose { Escape, CloseBox };

struct CCloseCase {
    const char* pszName;
    bool bChange;       // type into the expression field first, left pending
    bool bSavedBefore;  // the project has a file
    std::vector<EMessageResult> answers;
    // The Save dialog's answers: a name in the test's directory, or an
    // absolute path, or nothing for Cancel.
    std::vector<std::optional<std::string>> dialogAnswers;
    std::vector<std::string> captions;  // the boxes shown, in order
    bool bClosed;
    bool bWritten;  // the typed text reached the file
};

void PrintTo(const CCloseCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class Closing : public UnsavedChanges,
                public testing::WithParamInterface<std::tuple<CCloseCase, EClose>> {};

TEST_P(Closing, AsksToSaveUnsavedChangesAndClosesOnlyWhenTheyAreSavedOrDiscarded) {
    const auto& [c, how] = GetParam();
    std::string strPath = temp().Path("project.svx");
    if (c.bSavedBefore) {
        SaveAs(strPath);
    }
    const std::size_t nDialogsBefore = fakes().fileDialogs.calls.size();
    if (c.bChange) {
        Type(IDC_EXPRESSION, "+(%x, 5)");
    }
    fakes().messageBox.answers.assign(c.answers.begin(), c.answers.end());
    for (const std::optional<std::string>& answer : c.dialogAnswers) {
        if (answer && answer->front() != '/') {
            strPath = temp().Path(*answer);
        }
        fakes().fileDialogs.answers.push_back(answer && answer->front() != '/' ? strPath : answer);
    }

    if (how == EClose::Escape) {
        // Escape in the field would put the typing back (and close
        // nothing): the typing is committed first, by leaving the field.
        if (c.bChange) {
            Focus(IDC_COMMENTS);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        dlg.close();
    }

    EXPECT_EQ(!dlg.isVisible(), c.bClosed);
    std::vector<std::string> captions;
    for (const CFakeMessageBox::CShown& box : fakes().messageBox.shown) {
        captions.push_back(box.strCaption);
    }
    EXPECT_EQ(captions, c.captions);
    if (c.bChange) {
        ASSERT_FALSE(fakes().messageBox.shown.empty());
        const CFakeMessageBox::CShown& question = fakes().messageBox.shown.front();
        EXPECT_EQ(question.icon, EMessageIcon::Question);
        EXPECT_EQ(question.buttons, EMessageButtons::SaveDiscardCancelSafe);
        EXPECT_EQ(question.strText, c.bSavedBefore ? "Save changes to project.svx?"
                                                   : "Save changes to the new project?");
    }
    // Save shows its dialog only for a project that has no file yet.
    EXPECT_EQ(fakes().fileDialogs.calls.size() - nDialogsBefore, c.dialogAnswers.size());
    const CLoadResult loaded = LoadProjectFile(strPath);
    const bool bWritten =
        loaded.project.has_value() && loaded.project->GetFormula(0)->m_strExpression == "+(%x, 5)";
    EXPECT_EQ(bWritten, c.bWritten);
    EXPECT_EQ(dlg.IsProjectModified(), c.bChange && !c.bWritten);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Closing,
    testing::Combine(testing::Values(CCloseCase{"Unchanged", false, true, {}, {}, {}, true, false},
                                     CCloseCase{"Discard",
                                                true,
                                                true,
                                                {EMessageResult::Discard},
                                                {},
                                                {"Save Changes..."},
                                                true,
                                                false},
                                     CCloseCase{"Cancel",
                                                true,
                                                true,
                                                {EMessageResult::Cancel},
                                                {},
                                                {"Save Changes..."},
                                                false,
                                                false},
                                     CCloseCase{"SaveToItsFile",
                                                true,
                                                true,
                                                {EMessageResult::Save},
                                                {},
                                                {"Save Changes..."},
                                                true,
                                                true},
                                     CCloseCase{"SaveThroughTheDialog",
                                                true,
                                                false,
                                                {EMessageResult::Save},
                                                {"new.svx"},
                                                {"Save Changes..."},
                                                true,
                                                true},
                                     CCloseCase{"SaveDialogCancelled",
                                                true,
                                                false,
                                                {EMessageResult::Save},
                                                {std::nullopt},
                                                {"Save Changes..."},
                                                false,
                                                false},
                                     CCloseCase{"SaveFails",
                                                true,
                                                false,
                                                {EMessageResult::Save},
                                                {"/nonexistent-serivox-dir/p.svx"},
                                                {"Save Changes...", "File Error..."},
                                                false,
                                                false}),
                     testing::Values(EClose::Escape, EClose::CloseBox)),
    [](const testing::TestParamInfo<std::tuple<CCloseCase, EClose>>& info) {
        return std::string(std::get<0>(info.param).pszName) +
               (std::get<1>(info.param) == EClose::Escape ? "_Escape" : "_CloseBox");
    });

}  // namespace
