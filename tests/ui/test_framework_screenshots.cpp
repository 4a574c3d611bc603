// Renders each template built bare (no handlers, no start values) to a PNG
// under the build tree, to look at the layout.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "framework_fixture.h"
#include "screenshot.h"

TEST(FrameworkScreenshots, EveryTemplateRenders) {
    const std::pair<int, const char*> templates[] = {
        {IDD_MAIN, "framework_main_bare"},
        {IDD_HELP, "framework_help_bare"},
        {IDD_SPLASH, "framework_splash_bare"},
        {IDD_EDIT_STRING, "framework_edit_string_bare"},
        {IDD_NOTE, "framework_note_bare"}};
    for (const auto& [nTemplate, pszName] : templates) {
        SCOPED_TRACE(pszName);
        CDialog dialog(GetDialogTemplate(nTemplate));
        if (nTemplate == IDD_HELP) {
            dialog.GetTabStrip(IDC_HELP_TABS)->InsertItem(0, "Formulae");
            dialog.GetTabStrip(IDC_HELP_TABS)->InsertItem(1, "About");
        }
        const std::string strPath = SaveScreenshot(dialog, pszName);
        ASSERT_FALSE(strPath.empty());
        EXPECT_GT(QFileInfo(QString::fromStdString(strPath)).size(), 0);
    }
}
