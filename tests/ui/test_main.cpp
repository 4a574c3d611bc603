// The main of every window test: a QApplication on the offscreen platform,
// with Qt's test locations so that no test touches the user's own settings,
// and the application's pictures handed to the dialog framework.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

#include "ui/resources/pictures.h"

int main(int argc, char** argv) {
    // ctest sets the platform; a test run by hand gets it here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    InstallApplicationResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
