// serivox-bench-window PROJECT START END: the window's Generate on a project,
// timed from the click to the end of the run, on Qt's offscreen platform.
// Prints the milliseconds; bench/run sets it beside serivox-gen on the same
// project.
#include <QApplication>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "projectfile/project_file.h"
#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"
#include "ui/resources/resource.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: serivox-bench-window PROJECT START END\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    InstallApplicationResources();
    CLoadResult loaded = LoadProjectFile(argv[1]);
    if (!loaded.project) {
        std::fprintf(stderr, "serivox-bench-window: cannot read %s\n", argv[1]);
        return 2;
    }
    CQtPlatformServices services;
    CMainDialog dlg(services.Get(), false);
    CDialog::SetMainWindow(&dlg);
    dlg.OnInitDialog();
    dlg.show();
    dlg.GetProject() = std::move(*loaded.project);
    CProjectSettings settings = loaded.settings;
    settings.m_strRangeStart = argv[2];
    settings.m_strRangeEnd = argv[3];
    dlg.PutSettingsIntoControls(settings);
    dlg.RebuildFormulaTabs(0);
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    dlg.OnGenerate();
    const auto end = std::chrono::steady_clock::now();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(end - start)
                                  .count()));
    CDialog::SetMainWindow(nullptr);
    return 0;
}
