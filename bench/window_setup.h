// The main window of the window benchmarks, with a project file loaded and
// its range set as the user would have them, on Qt's offscreen platform.
#pragma once

#include <cstdio>
#include <utility>

#include "projectfile/project_file.h"
#include "ui/main_dialog.h"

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
    dlg.GetProject() = std::move(*loaded.project);
    CProjectSettings settings = loaded.settings;
    settings.m_strRangeStart = pszStart;
    settings.m_strRangeEnd = pszEnd;
    dlg.PutSettingsIntoControls(settings);
    dlg.RebuildFormulaTabs(0);
    dlg.RefreshFormulaPanel(dlg.GetProject().m_formulas.front().get());
    return true;
}
