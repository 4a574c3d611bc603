// serivox-bench-window PROJECT START END: the window's Generate on a project,
// timed from the click to the end of the run, on Qt's offscreen platform.
// Prints the milliseconds; bench/run sets it beside serivox-gen on the same
// project.
#include <QApplication>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"
#include "ui/resources/resource.h"
#include "window_setup.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: serivox-bench-window PROJECT START END\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    InstallApplicationResources();
    CQtPlatformServices services;
    CMainDialog dlg(services.Get(), false);
    if (!ShowProjectInWindow(dlg, argv[1], argv[2], argv[3])) {
        return 2;
    }
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    dlg.OnGenerate();
    const auto end = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count()));
    CDialog::SetMainWindow(nullptr);
    return 0;
}
