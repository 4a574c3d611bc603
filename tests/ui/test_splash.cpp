// The splash: centred over the main window, ended by the release of the left
// button over it, by Enter, Space or Escape; the main window takes no input
// while it is open.
#include "main_window_fixture.h"
#include "ui/framework/controls.h"
#include "ui/splash_dialog.h"

namespace {

// The centre of control nId in its window's coordinates.
QPoint CentreOf(CDialog& dialog, int nId) {
    const QWidget* pControl = dialog.GetDlgItem(nId);
    return pControl->mapTo(&dialog, pControl->rect().center());
}

// A click at the centre of control nId that comes through the window system,
// as a real one does, so that a modal window over it blocks it.
void ClickThroughWindow(CDialog& dialog, int nId) {
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, CentreOf(dialog, nId));
}

// Ends the dialog with -1 should the test's own input fail to end it, so
// that a fault fails the test instead of hanging it.
void EndAfterTimeout(CDialog& dialog) {
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.EndDialog(-1); });
}

}  // namespace

TEST(Splash, EndsWhenTheLeftButtonIsReleasedOverThePicture) {
    CSplashDialog splash;
    bool bOpenAfterOtherInput = false;
    QTimer::singleShot(0, &splash, [&] {
        QWindow* pWindow = splash.windowHandle();
        const QPoint centre = CentreOf(splash, IDC_SPLASH_PICTURE);
        QTest::mousePress(pWindow, Qt::LeftButton, {}, centre);
        QTest::mouseClick(pWindow, Qt::RightButton, {}, centre);
        QTest::keyClick(&splash, Qt::Key_A);
        bOpenAfterOtherInput = splash.isVisible();
        QTest::mouseRelease(pWindow, Qt::LeftButton, {}, centre);
    });
    EndAfterTimeout(splash);
    EXPECT_EQ(splash.DoModal(), IDOK);
    EXPECT_TRUE(bOpenAfterOtherInput);
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, EnterSpaceAndEscapeEndIt) {
    const std::pair<Qt::Key, int> cases[] = {
        {Qt::Key_Return, IDOK}, {Qt::Key_Space, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& [key, nResult] : cases) {
        CSplashDialog splash;
        QTimer::singleShot(0, &splash, [&splash, key = key] { QTest::keyClick(&splash, key); });
        EndAfterTimeout(splash);
        EXPECT_EQ(splash.DoModal(), nResult);
    }
}

TEST(Splash, OpensCentredOverTheShownMainWindowWhichTakesNoInputMeanwhile) {
    CFakePlatform fakes;
    CMainDialog dlg(fakes.Get(), true);
    CDialog::SetMainWindow(&dlg);
    bool bMainShown = false;
    QPoint splashCentre;
    size_t nBoxesDuringSplash = 99;
    bool bEndedByClick = false;
    WhenModalOpens([&](CDialog& splash) {
        bMainShown = dlg.isVisible();
        splashCentre = splash.frameGeometry().center();
        // "Remove" would warn that formula 1 is the only one left.
        ClickThroughWindow(dlg, IDC_REMOVE);
        nBoxesDuringSplash = fakes.messageBox.shown.size();
        ClickThroughWindow(splash, IDC_SPLASH_PICTURE);
        bEndedByClick = !splash.isVisible();
        if (!bEndedByClick) {
            splash.EndDialog(-1);
        }
    });
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(bMainShown);
    EXPECT_LE((splashCentre - dlg.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(nBoxesDuringSplash, 0u);
    EXPECT_TRUE(bEndedByClick);

    ClickThroughWindow(dlg, IDC_REMOVE);
    EXPECT_EQ(fakes.messageBox.shown.size(), 1u);
}
