// The projects loaded and saved last: kept in the profile, newest first,
// eight at most, offered by the drop-down beside Load; a file that is gone
// is shown so and leaves the list when chosen. The Load and Save dialogs
// open in the project's folder, or the last one used.
#include <QDir>
#include <QMenu>
#include <QTest>
#include <filesystem>

#include "commands_window.h"
#include "projectfile/project_file.h"
#include "screenshot.h"
#include "ui/recent_projects.h"
#include "ui/recent_projects_menu.h"

namespace {

using Paths = std::vector<std::string>;

std::vector<QAction*> Entries(CMainDialog& window, QMenu& menu) {
    window.GetRecentProjectsMenu().Fill(menu);
    const QList<QAction*> actions = menu.actions();
    return {actions.begin(), actions.end()};
}

}  // namespace

TEST(RecentProjects, TheNewestComesFirstOnceAndEightAtMost) {
    struct CCase {
        Paths before;
        std::string strPath;
        Paths after;
    };
    const CCase cases[] = {
        {{}, "/a.svx", {"/a.svx"}},
        {{"/a.svx", "/b.svx"}, "/b.svx", {"/b.svx", "/a.svx"}},
        {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"},
         "/9",
         {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
        {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"},
         "/8",
         {"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(WithNewest(c.before, c.strPath), c.after) << c.strPath;
    }
    // Through the profile: kept across instances, a removed entry gone.
    CFakeProfile profile;
    CRecentProjects(profile).Add("/x.svx");
    CRecentProjects(profile).Add("/y.svx");
    EXPECT_EQ(CRecentProjects(profile).List(), (Paths{"/y.svx", "/x.svx"}));
    CRecentProjects(profile).Remove("/y.svx");
    EXPECT_EQ(CRecentProjects(profile).List(), (Paths{"/x.svx"}));
}

TEST_F(CommandsWindow, TheDropDownBesideLoadOffersTheLastProjects) {
    QMenu empty;
    const std::vector<QAction*> none = Entries(window(), empty);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0]->isEnabled());

    const std::string strFirst = temp().Path("first.svx");
    const std::string strSecond = temp().Path("second & more.svx");
    CProject project;
    project.m_formulas[0]->m_strExpression = "7";
    ASSERT_TRUE(SaveProjectFile(strFirst, project, CProjectSettings()).bSaved);
    fakes().fileDialogs.answers = {strFirst};
    window().GetButton(IDC_LOAD)->click();
    // Saved under another name: the newest.
    fakes().fileDialogs.answers = {strSecond};
    window().GetButton(IDC_SAVE)->click();
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    EXPECT_EQ(CRecentProjects(fakes().profile).List(), (Paths{strSecond, strFirst}));
    // Both dialogs opened in the folder of the project shown.
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 2u);
    EXPECT_EQ(fakes().fileDialogs.calls[1].request.strInitialDir, temp().Path(""));

    const std::string strGone = temp().Path("gone.svx");
    CRecentProjects(fakes().profile).Add(strGone);
    QMenu menu;
    std::vector<QAction*> entries = Entries(window(), menu);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->text(), QString::fromStdString("&1 " + strGone + "  (missing)"));
    EXPECT_EQ(entries[1]->text(),
              QString::fromStdString("&2 " + temp().Path("second && more.svx")));
    EXPECT_EQ(entries[2]->text(), QString::fromStdString("&3 " + strFirst));
    menu.popup(window().GetDlgItem(IDC_RECENT)->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    SaveScreenshotWithPopup(window(), menu, "recent_projects");
    menu.hide();

    // The missing file leaves the list, and nothing is loaded.
    entries[0]->trigger();
    EXPECT_EQ(CRecentProjects(fakes().profile).List(), (Paths{strSecond, strFirst}));
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(window().GetDocument().GetPath(), strSecond);
    fakes().messageBox.shown.clear();

    // An entry that is there loads it, and becomes the newest.
    entries[2]->trigger();
    EXPECT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    EXPECT_EQ(window().GetDocument().GetPath(), strFirst);
    EXPECT_EQ(Formula(0).m_strExpression, "7");
    EXPECT_EQ(CRecentProjects(fakes().profile).List(), (Paths{strFirst, strSecond}));
}

// Without a project file the dialogs open in the folder last used, or else
// the home folder: never the folder the process started in.
TEST_F(CommandsWindow, TheLoadDialogStartsInTheLastFolderOrHome) {
    fakes().fileDialogs.answers = {std::nullopt};
    window().GetButton(IDC_LOAD)->click();
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 1u);
    EXPECT_EQ(fakes().fileDialogs.calls[0].request.strInitialDir,
              QDir::homePath().toStdString() + "/");
    fakes().profile.values[{"Config", "LastLoadDir"}] = "/somewhere/";
    fakes().fileDialogs.answers = {std::nullopt};
    window().GetButton(IDC_LOAD)->click();
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 2u);
    EXPECT_EQ(fakes().fileDialogs.calls[1].request.strInitialDir, "/somewhere/");
}
