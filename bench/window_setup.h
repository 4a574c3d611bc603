// The main window of the window benchmarks, with a project file loaded and
// its range set as the user would have them, on Qt's offscreen platform.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "projectfile/project_file.h"
#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"
#include "ui/resources/resource.h"

// Whole milliseconds of a duration, for printing.
inline long long Millis(std::chrono::steady_clock::duration duration) {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// The formula text of the window with the focus and the cursor at its end,
// where a space changes the text but not its values.
inline QLineEdit* FocusEndOfFormulaText(CMainDialog& dlg) {
    auto* pEdit = static_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EXPRESSION));
    pEdit->setFocus();
    pEdit->end(false);
    return pEdit;
}

// Makes dlg the main window showing the project file at pszPath (which must
// hold a formula) over X from pszStart up to pszEnd, the first formula
// shown; false, after a message, when the file cannot be read.
inline bool ShowProjectInWindow(CMainDialog& dlg, const char* pszPath, const char* pszStart,
                                const char* pszEnd) {
    CLoadResult loaded = LoadProjectFile(pszPath);
    if (!loaded.project || loaded.project->m_formulas.empty()) {
        std::fprintf(stderr, "cannot read %s\n", pszPath);
        return false;
    }
    CDialog::SetMainWindow(&dlg);
    dlg.OnInitDialog();
    dlg.show();
    CProjectSettings settings = loaded.settings;
    settings.m_strRangeStart = pszStart;
    settings.m_strRangeEnd = pszEnd;
    dlg.GetDocument().Replace(std::move(*loaded.project), std::move(settings), pszPath,
                              EProjectFileKind::Binary);
    return true;
}

// The main program of a window benchmark NAME PROJECT START END: the
// application on the offscreen platform, the project shown in the main
// window, then measure(dlg), whose result is the exit status (2 for wrong
// arguments or a project that cannot be read).
template <typename FMeasure>
int RunWindowBenchmark(int argc, char** argv, const char* pszName, FMeasure measure) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROJECT START END\n", pszName);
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
    const int nStatus = measure(dlg);
    CDialog::SetMainWindow(nullptr);
    return nStatus;
}
