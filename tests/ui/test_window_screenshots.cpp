// Renders the main window, the splash, every help page and the two small
// dialogs to PNG files under the build tree, for people to look at. Each
// test checks only that its picture was rendered at the window's size.
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "main_window_fixture.h"
#include "screenshot.h"
#include "ui/edit_string_dialog.h"
#include "ui/help_dialog.h"
#include "ui/note_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/help_pages.h"
#include "ui/splash_dialog.h"

namespace {

void ExpectRendered(QWidget& window, const std::string& strName) {
    const std::string strPath = SaveScreenshot(window, strName);
    ASSERT_FALSE(strPath.empty()) << strName;
    const QImage image(QString::fromStdString(strPath));
    ASSERT_FALSE(image.isNull()) << strPath;
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio()) << strPath;
}

}  // namespace

TEST_F(MainWindowTest, ScreenshotOfTheMainWindow) {
    ExpectRendered(dlg, "main_window");
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithSeveralFormulae) {
    for (int i = 0; i < 4; ++i) {
        ClickTab(dlg.GetTabStrip(IDC_FORMULA_TABS)->GetItemCount() - 1);
    }
    Formula(1).m_strName = "Wave";
    Formula(1).m_strExpression = "*(sin(/(%x, 16)), 32767)";
    Formula(1).m_strComments = "A sine wave over 100 steps";
    Formula(2).m_bIncluded = false;
    Formula(3).m_bIsFormula = false;
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = 3; });
    ShowProject(dlg, 1);
    ShowProject(dlg);
    ExpectRendered(dlg, "main_window_formulae");
}

// A dozen formulae: the tabs scroll, with their buttons at the end of the
// row, and the selected tab in view.
TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithADozenFormulae) {
    while (dlg.GetProject().GetCount() < 12) {
        ClickNewTab();
    }
    ClickListRow(10);
    ASSERT_EQ(SelectedTab(), 10);
    ExpectRendered(dlg, "main_window_many_formulae");
}

// The question that closing with unsaved changes asks, in the platform's own
// message box over the window; answered with Cancel, so the window stays.
TEST(WindowScreenshots, ScreenshotOfTheCloseQuestion) {
    CFakePlatform fakes;
    CQtMessageBox messageBox;
    CMainDialog dlg(CPlatform{messageBox, fakes.beeper, fakes.fileDialogs, fakes.profile}, false);
    CDialog::SetMainWindow(&dlg);
    dlg.OnInitDialog();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    TypeInto(dlg.GetDlgItem(IDC_EXPRESSION), "sin(%x)");

    std::string strPicture;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        text = pBox->text();
        strPicture = SaveScreenshot(*pBox, "close_question");
        pBox->button(QMessageBox::Cancel)->click();
    });
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(text, QStringLiteral("Save changes to the new project?"));
    ASSERT_FALSE(strPicture.empty());
    EXPECT_FALSE(QImage(QString::fromStdString(strPicture)).isNull());
    CDialog::SetMainWindow(nullptr);
}

TEST_F(MainWindowTest, ScreenshotOfTheSplash) {
    CSplashDialog splash(&dlg);
    ExpectRendered(splash, "splash");
}

TEST_F(MainWindowTest, ScreenshotOfEveryHelpPage) {
    for (int nPage = 0; nPage < kHelpPageCount; ++nPage) {
        CHelpDialog help(&dlg);
        help.m_nPage = nPage;
        help.OnInitDialog();
        std::string strName(GetHelpPageCaption(nPage));
        std::replace(strName.begin(), strName.end(), ' ', '_');
        ExpectRendered(help, "help_" + std::to_string(nPage) + "_" + strName);
    }
}

TEST_F(MainWindowTest, ScreenshotsOfTheEditStringAndNoteDialogs) {
    CEditStringDialog edit(&dlg);
    edit.m_strCaption = "Rename this formula...  (ID# 1)";
    edit.m_strValue = "Formula_1";
    edit.OnInitDialog();
    ExpectRendered(edit, "edit_string");

    CNoteDialog note(&dlg);
    note.m_strText =
        "Edit the name of this formula.\n\nThe following characters allowed only:\n\t0 to 9, a "
        "to z, A to Z and underscore (_).\n\nThe formula's name cannot start with a number (0 to "
        "9).";
    note.OnInitDialog();
    ExpectRendered(note, "note");
}
