// Load and Save through the window: the dialogs and the directories they
// remember, a round trip of project and settings, and the files that must
// leave the open project and the window exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands_window.h"
#include "projectfile/project_file.h"
#include "ui/framework/controls.h"

namespace {

// Little-endian integers and short strings, as a project file holds them.
class CFileBytes {
public:
    // Writes the lowest byte first: 120 becomes 78 00 00 00. The conversion to unsigned makes -1
    // come out as four FF bytes.
    CFileBytes& I32(std::int32_t n) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<char>(static_cast<std::uint32_t>(n) >> (8 * i)));
        }
        return *this;
    }
    // Takes a std::string so that bytes of any value can be added, zeros included. A plain literal
    // converts only up to its first zero byte, so such bytes need a string built with a length,
    // like the 12 filler bytes below.
    CFileBytes& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    CFileBytes& Str(const std::string& str) {
        // The length takes one byte, so a text may have at most 255 characters. "sin(%x)" is
        // written as 07 and its seven characters.
        m_bytes.push_back(static_cast<char>(str.size()));
        return Raw(str);
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A version-1.0 file of two formulae: count 2, 12 skipped bytes, then per
// formula 2 skipped bytes and seven fields, then the tail 1, any, 1 (format
// 2), Overwrite and four texts.
std::string Version10FileBytes() {
    // The seven fields of a formula are four integers, two texts and one integer. The skipped
    // bytes are not zero, so a reader that took them for data would get wrong values. In the tail
    // 777 stands where any value may be, and the 0 after the next 1 is Overwrite switched off.
    return CFileBytes()
        .I32(2)
        .Raw(std::string(12, '\xAA'))
        .Raw("\xBB\xBB")
        .I32(1)
        .I32(0)
        .I32(1)
        .I32(1)
        .Str("sin(%x)")
        .Str("first")
        .I32(1)
        .Raw("\x01\x80")
        .I32(0)
        .I32(2)
        .I32(0)
        .I32(2)
        .Str("+(%1, 1)")
        .Str("")
        .I32(1)
        .I32(1)
        .I32(777)
        .I32(1)
        .I32(0)
        .Str("C:\\old.dat")
        .Str("1")
        .Str("100")
        .Str("5")
        .Get();
}

// Everything the window shows of a project, to compare before and after.
struct CWindowState {
    // Holds the "(New)" tab as well, so a project of two formulae gives three entries.
    std::vector<std::string> tabs;
    int nSelectedTab = -1;
    std::string strCounter, strExpression, strFormat;
    CProjectSettings settings;
    // The defaulted comparison goes through every member, so a member added here is compared
    // without further code.
    bool operator==(const CWindowState&) const = default;
};

class LoadSave : public CommandsWindow {
protected:
    // Reads what the controls show and not the project behind them. Of the formulae it takes just
    // the tabs, the counter and the current expression, so tests that care about other fields
    // check the project too.
    CWindowState State() {
        CWindowState state;
        const CTabStrip* pTabs = window().GetTabStrip(IDC_FORMULA_TABS);
        for (int i = 0; i < pTabs->GetItemCount(); ++i) {
            state.tabs.push_back(pTabs->GetItemText(i));
        }
        state.nSelectedTab = pTabs->GetCurSel();
        state.strCounter = window().GetDlgItemText(IDC_INCLUDED_COUNT);
        state.strExpression = window().GetDlgItemText(IDC_EXPRESSION);
        state.settings = window().SettingsAsShown();
        return state;
    }

    // A second formula and settings that differ from the start values.
    void EditProject() {
        const CProject& project = window().GetProject();
        // The fields are written straight into the model, past the window's controls. ShowProject
        // below then brings the window into line with them.
        CFormula& first = *project.GetFormula(0);
        first.m_strExpression = "sin(%x)";
        first.m_strComments = "first\r\nline";
        first.m_strPovString = "#declare %NAME = %VALUE;";
        window().GetDocument().AddNewFormula();
        CFormula& second = *project.GetFormula(1);
        second.m_strName = "second";
        second.m_bIsFormula = false;
        second.m_strExpression = "/data/in.bin";
        second.m_bIncluded = false;
        second.m_nDataSize = kDataSizeDoubleWord;
        second.m_nByteOrder = kByteOrderMostSignificantFirst;
        // The ids are deliberately not those of a fresh project: two formulae would normally leave
        // 3 as the next id. A load that numbered the formulae anew instead of reading the ids
        // would show up. The next id stays above the highest one in use, 8.
        window().GetDocument().SetNextId(9);
        second.m_nId = 8;
        // Shows the second formula, so the selected tab is 1 before a load and a load that
        // succeeds has to move it to 0.
        ShowProject(window(), 1);
        window().SetOutputFormat(kFormatRaw);
        SetUpOverwrite(window(), false);
        // A text whose extension does not suit the format: Load must keep it.
        SetUpSettingText(window(), IDC_OUTPUT_FILE, "/tmp/table.inc");
        SetUpSettingText(window(), IDC_RANGE_START, "-3");
        // Not a number on purpose: the range is stored as the text in its field and must come back
        // to the letter, whether or not it can be evaluated.
        SetUpSettingText(window(), IDC_RANGE_END, "12abc");
        SetUpSettingText(window(), IDC_RANGE_STEP, "2");
    }

    // Answers the open dialog with strPath and presses Load.
    // Load of strPath; the unsaved changes of an edited project are
    // discarded. The question is taken off the boxes shown (its own tests
    // are in test_window_changes.cpp), so that those of the load remain.
    void LoadFile(const std::string& strPath) {
        // Read before the click, because a successful load replaces the project and with it the
        // modified state.
        const bool bModified = window().IsProjectModified();
        fakes().messageBox.answers = {EMessageResult::Discard};
        fakes().fileDialogs.answers = {strPath};
        window().GetButton(IDC_LOAD)->click();
        // A reference to the fake's own list, so the erase below changes what the calling test
        // sees.
        auto& shown = fakes().messageBox.shown;
        if (bModified) {
            // A failed ASSERT leaves this helper but not the test that called it. It also requires
            // a function that returns void.
            ASSERT_FALSE(shown.empty());
            ASSERT_EQ(shown.front().strCaption, "Save Changes...");
            // The question comes before the file is chosen and read, so it is the first box in the
            // list.
            shown.erase(shown.begin());
        }
        // An answer left over would reply to a later question that the test did not expect.
        fakes().messageBox.answers.clear();
    }
};

TEST_F(LoadSave, SaveThenLoadGivesBackProjectAndSettings) {
    EditProject();
    // Taken before the save, since its settings are needed both for the expected bytes and for the
    // comparison after the load.
    const CWindowState saved = State();
    const std::string strPath = temp().Path("project.svx");
    // A folder that differs from the one saved to, so the one offered and the one remembered
    // afterwards can be told apart.
    fakes().profile.values[{"Config", "LastSaveDir"}] = "/somewhere/";
    fakes().fileDialogs.answers = {strPath};
    window().GetButton(IDC_SAVE)->click();
    // The message after << is evaluated only when the assertion fails, and then there is a first
    // box to read.
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;

    ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
    const CFakeFileDialogs::CCall& call = fakes().fileDialogs.calls[0];
    EXPECT_TRUE(call.bSave);
    EXPECT_EQ(call.pOwner, &window());
    EXPECT_EQ(call.request.strTitle, "");
    EXPECT_EQ(call.request.strFilter,
              "Serivox Files (*.svx)|*.svx|Serivox text projects (*.serivox.toml)|"
              "*.serivox.toml|All Files (*.*)|*.*|");
    EXPECT_EQ(call.request.nFilterIndex, 0);
    EXPECT_EQ(call.request.strDefaultExt, "svx");
    EXPECT_EQ(call.request.strInitialDir, "/somewhere/");
    EXPECT_TRUE(call.request.bConfirmOverwrite);
    EXPECT_EQ(fakes().profile.WritesIn("Config"),
              (std::vector<CFakeProfile::CWrite>{{"Config", "LastSaveDir", temp().Path("")}}));
    // The file holds what the core writes for this project and these settings.
    const std::vector<std::uint8_t> expected =
        StoreProjectBytes(window().GetProject(), saved.settings);
    // Compares the whole file, so the window must hand over exactly the project and the settings
    // it shows.
    EXPECT_EQ(ReadBytes(strPath), std::string(expected.begin(), expected.end()));

    // Start afresh in the window, then load.
    SetUpProject(window(), [](CProject& project) { project = CProject(); });
    ShowProject(window(), 0);
    // Format, Overwrite and the end of the range are moved away from the saved values, so that
    // values left in the window cannot pass for loaded ones.
    window().SetOutputFormat(kFormatPov);
    SetUpOverwrite(window(), true);
    SetUpSettingText(window(), IDC_RANGE_END, "256");
    LoadFile(strPath);
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;

    // The second call of the dialogs: the first was the save above.
    const CFakeFileDialogs::CCall& open = fakes().fileDialogs.calls[1];
    EXPECT_FALSE(open.bSave);
    EXPECT_EQ(open.request.strFilter,
              "Serivox projects (*.svx *.serivox.toml)|*.svx;*.serivox.toml|All Files (*.*)|*.*|");
    EXPECT_EQ(open.request.strDefaultExt, "svx");
    // In the folder of the project the window holds.
    EXPECT_EQ(open.request.strInitialDir, temp().Path(""));
    EXPECT_EQ(fakes().profile.GetProfileString("Config", "LastLoadDir", ""), temp().Path(""));

    // Compared member by member, because the states differ by design: the second formula was shown
    // when saving, while a load shows the first.
    CWindowState loaded = State();
    EXPECT_EQ(loaded.settings, saved.settings);
    EXPECT_EQ(loaded.tabs, saved.tabs);
    EXPECT_EQ(loaded.nSelectedTab, 0);
    // One of two formulae is included, since EditProject excluded the second.
    EXPECT_EQ(loaded.strCounter, "(1/2)");
    EXPECT_EQ(loaded.strExpression, "sin(%x)");
    // The panel shows the first formula with the loaded format's enablement.
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_ORDER_LITTLE));
    EXPECT_FALSE(window().IsDlgItemEnabled(IDC_POV_STRING));

    const CProject& project = window().GetProject();
    ASSERT_EQ(project.GetCount(), 2);
    // The stored next id, not one counted from the two formulae.
    EXPECT_EQ(project.m_nNextId, 9u);
    const CFormula& first = *project.GetFormula(0);
    EXPECT_EQ(first.m_strComments, "first\r\nline");
    EXPECT_EQ(first.m_strPovString, "#declare %NAME = %VALUE;");
    const CFormula& second = *project.GetFormula(1);
    EXPECT_EQ(second.m_strName, "second");
    EXPECT_EQ(second.m_nId, 8u);
    EXPECT_FALSE(second.m_bIsFormula);
    EXPECT_FALSE(second.m_bIncluded);
    EXPECT_EQ(second.m_strExpression, "/data/in.bin");
    EXPECT_EQ(second.m_nDataSize, kDataSizeDoubleWord);
    EXPECT_EQ(second.m_nByteOrder, kByteOrderMostSignificantFirst);
}

TEST_F(LoadSave, CancellingEitherDialogChangesNothing) {
    const CWindowState before = State();
    // Kept to compare the address later: the formula must be the same object, not an equal one in
    // a replaced project.
    const CFormula* pFirst = window().GetProject().GetFormula(0);
    // No answer is queued for the file dialogs, which the fake treats as Cancel. The project is
    // unmodified, so Load asks no question before its dialog.
    window().GetButton(IDC_SAVE)->click();
    window().GetButton(IDC_LOAD)->click();
    EXPECT_EQ(fakes().fileDialogs.calls.size(), 2u);
    EXPECT_TRUE(fakes().profile.writes.empty());
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_EQ(State(), before);
    EXPECT_EQ(window().GetProject().GetFormula(0), pFirst);
}

TEST_F(LoadSave, TheDirectoryIsRememberedWhenOpeningFails) {
    // The file is never created, so the dialog succeeds and the opening fails.
    const std::string strPath = temp().Path("absent.svx");
    fakes().profile.values[{"Config", "LastLoadDir"}] = "/before/";
    const CWindowState before = State();
    LoadFile(strPath);
    // The project has no file yet, so the remembered folder is offered. With a file it would be
    // the project's own folder, as in the round trip above.
    EXPECT_EQ(fakes().fileDialogs.calls[0].request.strInitialDir, "/before/");
    EXPECT_EQ(fakes().profile.writes,
              (std::vector<CFakeProfile::CWrite>{{"Config", "LastLoadDir", temp().Path("")}}));
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].strCaption, "File Error...");
    EXPECT_EQ(fakes().messageBox.shown[0].icon, EMessageIcon::Exclamation);
    // rfind with position 0 can match at the very start only, so this tests for a prefix. The
    // reason that follows the path is left open.
    EXPECT_EQ(fakes().messageBox.shown[0].strText.rfind(
                  "Couldn't open the following file:\n" + strPath, 0),
              0u)
        << fakes().messageBox.shown[0].strText;
    EXPECT_EQ(State(), before);

    // Saving into a directory that does not exist: reported, still remembered.
    fakes().fileDialogs.answers = {temp().Path("missing/p.svx")};
    window().GetButton(IDC_SAVE)->click();
    // The remembered folder is the path without its file name but with the closing slash:
    // "missing/p.svx" gives "missing/", even though no such folder exists.
    EXPECT_EQ(fakes().profile.writes.back(),
              (CFakeProfile::CWrite{"Config", "LastSaveDir", temp().Path("missing/")}));
    // The box of the failed load is still in the list, so the save's box is the second.
    ASSERT_EQ(fakes().messageBox.shown.size(), 2u);
    EXPECT_EQ(fakes().messageBox.shown[1].strCaption, "File Error...");
}

struct CRefusedCase {
    const char* pszName;
    // The whole content of the file that is loaded.
    std::string bytes;
    std::vector<std::string> captions;  // the boxes, in order
};

// Joins the fixture's helpers with GetParam, so each case runs in a window of its own.
class LoadRefused : public LoadSave, public testing::WithParamInterface<CRefusedCase> {};

TEST_P(LoadRefused, LeavesTheWindowAndItsProjectUntouched) {
    // Gives the window something to lose: two formulae, unusual ids and settings that differ from
    // the start values.
    EditProject();
    const CWindowState before = State();
    const CFormula* pFirst = window().GetProject().GetFormula(0);
    const std::string strPath = temp().Path("bad.svx");
    WriteBytes(strPath, GetParam().bytes);
    LoadFile(strPath);

    std::vector<std::string> captions;
    // The captions are compared as a whole list, so a box too many, one missing or a wrong order
    // fails.
    for (const CFakeMessageBox::CShown& box : fakes().messageBox.shown) {
        captions.push_back(box.strCaption);
    }
    EXPECT_EQ(captions, GetParam().captions);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(window().GetProject().GetCount(), 2);
    // The same address as before shows that the project was not swapped for another, not even for
    // one that looks the same.
    EXPECT_EQ(window().GetProject().GetFormula(0), pFirst);
    EXPECT_EQ(window().GetProject().m_nNextId, 9u);
    EXPECT_EQ(window().GetCurrentFormula(), window().GetProject().GetFormula(1));
}

std::string DamagedFile() {
    CProject project;
    const std::vector<std::uint8_t> bytes = StoreProjectBytes(project, CProjectSettings());
    // Keeps the first half of a valid file, rounded down. The beginning is right, so the load
    // fails for what is cut off and not for an unknown start.
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
}

// A version 1.0 file starts with its count of formulae. A -1 in that place marks a file whose
// version follows, such as 120 for v1.20. The version 100 is first announced as an import and then
// refused, hence its two captions. The lambda makes pszName part of the test's name, so the names
// must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRefused,
    testing::Values(
        CRefusedCase{"LaterVersion", CFileBytes().I32(-1).I32(120).Get(), {"Cannot open file..."}},
        CRefusedCase{"EarlierMarkedVersion",
                     CFileBytes().I32(-1).I32(100).Get(),
                     {"Importing...", "Cannot open file..."}},
        CRefusedCase{"Damaged", DamagedFile(), {"File Error..."}},
        CRefusedCase{"TextFile", "hello, this is a note\nand no project\n", {"File Error..."}},
        CRefusedCase{"Empty", "", {"File Error..."}}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(LoadSave, ALaterVersionIsNamedInTheWarning) {
    const std::string strPath = temp().Path("later.svx");
    // Eight bytes are enough, FF FF FF FF 78 00 00 00: the version is judged before anything after
    // it is read.
    WriteBytes(strPath, CFileBytes().I32(-1).I32(120).Get());
    LoadFile(strPath);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].icon, EMessageIcon::Exclamation);
    EXPECT_EQ(fakes().messageBox.shown[0].strText.rfind(
                  "This file is from Serivox v1.20!\n\nThis is a later version that this "
                  "version of Serivox!\n",
                  0),
              0u);
}

TEST_F(LoadSave, ATextFileIsNamedAsNoProjectFileWithoutAnImportNotice) {
    const std::string strPath = temp().Path("notes.txt");
    // Taken as a version 1.0 file, the first four bytes "hell" would be a count of 1819043176
    // formulae. The file must be refused before the import notice, so a single box is expected.
    WriteBytes(strPath, "hello, this is a note\nand no project\n");
    LoadFile(strPath);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].icon, EMessageIcon::Exclamation);
    EXPECT_EQ(fakes().messageBox.shown[0].strText,
              "Couldn't read the following file:\n" + strPath +
                  "\n\nIt is not a Serivox project file.\n\nThe open project has not been "
                  "changed.");
}

TEST_F(LoadSave, AVersion10FileImportsWithItsNotice) {
    const std::string strPath = temp().Path("old.svx");
    WriteBytes(strPath, Version10FileBytes());
    // The import notice is information and needs no decision: the load goes on after it and
    // succeeds.
    LoadFile(strPath);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& notice = fakes().messageBox.shown[0];
    EXPECT_EQ(notice.icon, EMessageIcon::Information);
    EXPECT_EQ(notice.strCaption, "Importing...");
    EXPECT_EQ(notice.strText, "This file is from Serivox v1.0!\n\nAttempting to import...");

    const CWindowState state = State();
    EXPECT_EQ(state.tabs, (std::vector<std::string>{"1", "2", "(New)"}));
    // The tail 1, 777, 1 gives the format kFormatAsmLf, the 0 after it false for Overwrite, and
    // the four texts arrive unchanged.
    EXPECT_EQ(state.settings,
              (CProjectSettings{kFormatAsmLf, false, "C:\\old.dat", "1", "100", "5"}));
    EXPECT_EQ(state.strExpression, "sin(%x)");
    // One above the count of the two imported formulae, which is where a new formula's id
    // continues.
    EXPECT_EQ(window().GetProject().m_nNextId, 3u);
    EXPECT_EQ(window().GetProject().GetFormula(1)->m_strPovString, "");
}

// Saving an imported project writes the current version, which version 1.0
// cannot read: the close question's Save asks where, so the old file stays as
// it was unless the user picks it again.
TEST_F(LoadSave, SavingAnImportedProjectOnClosingAsksWhereAndKeepsTheOldFile) {
    const std::string strOld = temp().Path("old.svx");
    const std::string strNew = temp().Path("new.svx");
    WriteBytes(strOld, Version10FileBytes());
    LoadFile(strOld);
    // The edit makes the project modified, without which closing would ask nothing.
    Type(IDC_EXPRESSION, "+(%x, 5)");
    fakes().messageBox.answers = {EMessageResult::Save};
    fakes().fileDialogs.answers = {strNew};
    // LoadFile has already used the file dialog once, so the calls are counted from here.
    const std::size_t nDialogsBefore = fakes().fileDialogs.calls.size();

    // Runs the whole chain before it returns: the question, the Save dialog, the writing and the
    // closing. Both answers therefore have to be queued beforehand.
    window().close();

    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(fakes().fileDialogs.calls.size() - nDialogsBefore, 1u);
    // Byte for byte the file that was imported, so the save went nowhere near it.
    EXPECT_EQ(ReadBytes(strOld), Version10FileBytes());
    const CLoadResult saved = LoadProjectFile(strNew);
    // An ASSERT, because the project is dereferenced below and is there only after a successful
    // load.
    ASSERT_EQ(saved.status, CLoadResult::Status::Loaded);
    // The new file is in the current format, so loading it again counts as no import.
    EXPECT_FALSE(saved.bImported);
    EXPECT_EQ(saved.project->GetFormula(0)->m_strExpression, "+(%x, 5)");
}

}  // namespace
