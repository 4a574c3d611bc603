// The project file named on the command line: loaded once the splash has
// ended, through the Load command's own reading and messages, and a file
// that cannot be loaded leaves the start-up project. Also the command line
// itself: --help and --version, a relative path, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "projectfile/project_file.h"
#include "support/temp_dir.h"
#include "ui/command_line.h"
#include "ui/framework/controls.h"

namespace {

// Starts a main window over fakes with strPath as its start-up file and
// ends the splash; records how many boxes had been shown while the splash
// was open.
class StartupFile : public ::testing::Test {
protected:
    void Start(const std::string& strPath) {
        CDialog::SetMainWindow(&dlg);
        dlg.SetStartupFile(strPath);
        WhenModalOpens([this](CDialog& splash) {
            bSplashSeen = true;
            nBoxesDuringSplash = fakes.messageBox.shown.size();
            nFormulaeDuringSplash = dlg.GetProject().GetCount();
            splash.EndDialog(IDOK);
        });
        ASSERT_TRUE(dlg.OnInitDialog());
    }
    ~StartupFile() override { CDialog::SetMainWindow(nullptr); }

    std::vector<std::string> Tabs() const {
        std::vector<std::string> tabs;
        const CTabStrip* pTabs = dlg.GetTabStrip(IDC_FORMULA_TABS);
        for (int i = 0; i < pTabs->GetItemCount(); ++i) {
            tabs.push_back(pTabs->GetItemText(i));
        }
        return tabs;
    }

    CFakePlatform fakes;
    CMainDialog dlg{fakes.Get(), true};
    CTempDir temp;
    bool bSplashSeen = false;
    size_t nBoxesDuringSplash = 99;
    int nFormulaeDuringSplash = -1;
};

TEST_F(StartupFile, IsLoadedAfterTheSplash) {
    CProject project;
    project.GetFormula(0)->m_strName = "Wave";
    project.GetFormula(0)->m_strExpression = "sin(%x)";
    project.AddNewFormula();
    const CProjectSettings settings{kFormatRaw, false, "wave.raw", "0", "64", "2"};
    const std::string strPath = temp.Path("wave.svx");
    ASSERT_TRUE(SaveProjectFile(strPath, project, settings).bSaved);

    Start(strPath);
    EXPECT_TRUE(bSplashSeen);
    EXPECT_EQ(nFormulaeDuringSplash, 1);
    EXPECT_TRUE(fakes.messageBox.shown.empty()) << fakes.messageBox.shown[0].strText;
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Wave", "Formula_2", "(New)"}));
    EXPECT_EQ(dlg.SettingsAsShown(), settings);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "sin(%x)");
    EXPECT_EQ(dlg.GetProject().m_nNextId, 3u);
    // Opening from the command line is no choice in the Load dialog; the
    // file is one of the recent projects.
    EXPECT_TRUE(fakes.profile.WritesIn("Config").empty());
    EXPECT_EQ(fakes.profile.GetProfileString("Recent", "File1", ""), strPath);
}

struct CUnloadableCase {
    const char* pszName;
    std::optional<std::string> bytes;   // none: the file does not exist
    std::vector<std::string> captions;  // of the boxes, in order
};

void PrintTo(const CUnloadableCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class StartupFileUnloadable : public StartupFile,
                              public testing::WithParamInterface<CUnloadableCase> {};

// The boxes are those the Load command shows for the same file; a file that
// cannot be opened gets the system's reason below the path as well.
TEST_P(StartupFileUnloadable, LeavesTheStartUpProjectWithLoadsMessages) {
    const std::string strPath = temp.Path("project.svx");
    if (GetParam().bytes) {
        WriteBytes(strPath, *GetParam().bytes);
    }
    const CLoadResult expected = LoadProjectFile(strPath);
    std::vector<CNotice> expectedBoxes = expected.notices;
    if (expected.error) {
        expectedBoxes.push_back(*expected.error);
    }
    if (!GetParam().bytes) {
        expectedBoxes.back().strText += "\n\nNo such file or directory.";
    }

    Start(strPath);
    EXPECT_EQ(nBoxesDuringSplash, 0u);
    std::vector<std::string> captions;
    for (size_t i = 0; i < fakes.messageBox.shown.size(); ++i) {
        const CFakeMessageBox::CShown& box = fakes.messageBox.shown[i];
        captions.push_back(box.strCaption);
        EXPECT_EQ(box.pOwner, &dlg);
        ASSERT_LT(i, expectedBoxes.size());
        EXPECT_EQ(box.strText, expectedBoxes[i].strText);
    }
    EXPECT_EQ(captions, GetParam().captions);

    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Formula_1", "(New)"}));
    CProjectSettings startSettings;
    startSettings.m_strOutputFile = dlg.GetDlgItemText(IDC_OUTPUT_FILE);
    EXPECT_TRUE(startSettings.m_strOutputFile.ends_with("/Data.inc"));
    EXPECT_EQ(dlg.SettingsAsShown(), startSettings);
    EXPECT_EQ(dlg.GetProject().m_nNextId, 2u);
    EXPECT_EQ(dlg.GetCurrentFormula(), dlg.GetProject().GetFormula(0));
}

std::string HalfOfAProjectFile() {
    const std::vector<std::uint8_t> bytes = StoreProjectBytes(CProject(), CProjectSettings());
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupFileUnloadable,
    testing::Values(CUnloadableCase{"Missing", std::nullopt, {"File Error..."}},
                    CUnloadableCase{"Damaged", HalfOfAProjectFile(), {"File Error..."}},
                    // Version 1.20 and 1.00: refused after their notices.
                    CUnloadableCase{"LaterVersion",
                                    std::string("\xFF\xFF\xFF\xFF\x78\0\0\0", 8),
                                    {"Cannot open file..."}},
                    CUnloadableCase{"EarlierMarkedVersion",
                                    std::string("\xFF\xFF\xFF\xFF\x64\0\0\0", 8),
                                    {"Importing...", "Cannot open file..."}}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(WindowCommandLine, HelpAndVersionAreAnsweredBeforeTheFile) {
    EXPECT_EQ(InformationRequested({"a.svx", "--help"}), WindowUsageText());
    EXPECT_EQ(InformationRequested({"-h"}), WindowUsageText());
    EXPECT_EQ(InformationRequested({"--version", "-h"}), WindowVersionText());
    EXPECT_EQ(InformationRequested({"a.svx"}), std::nullopt);
    EXPECT_EQ(InformationRequested({"--", "--help"}), std::nullopt);
    EXPECT_EQ(WindowUsageText().rfind("Usage: serivox [OPTIONS] [FILE.svx]\n", 0), 0u);
    EXPECT_EQ(WindowVersionText().rfind("serivox: Serivox v1.1 (build ", 0), 0u);
}

TEST(WindowCommandLine, TakesOneFileFromTheCurrentDirectory) {
    const std::string strCwd = std::filesystem::current_path().string();
    struct CCase {
        std::vector<std::string> args;
        std::optional<std::string> strFile;
        std::string strError;
    };
    const CCase cases[] = {
        {{}, std::nullopt, ""},
        {{"p.svx"}, strCwd + "/p.svx", ""},
        {{"sub/../p.svx"}, strCwd + "/sub/../p.svx", ""},
        {{"/abs/p.svx"}, "/abs/p.svx", ""},
        {{"--", "-odd.svx"}, strCwd + "/-odd.svx", ""},
        {{"-"}, strCwd + "/-", ""},
        {{"-x"}, std::nullopt, "unknown option '-x'"},
        {{"a.svx", "b.svx"}, std::nullopt, "one project file at a time, not 'a.svx' and 'b.svx'"},
    };
    for (const CCase& c : cases) {
        const CWindowArguments parsed = ParseWindowArguments(c.args);
        EXPECT_EQ(parsed.strProjectFile, c.strFile) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.strError, c.strError) << testing::PrintToString(c.args);
    }
}

}  // namespace
