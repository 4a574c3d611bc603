// Set-up of a window test: the document's settings and formulae put in
// place as a project file would bring them, outside the history of changes,
// and the views told to show them again. What the user does goes through
// the controls instead (main_window_fixture.h).
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "model/project_copy.h"
#include "ui/document/formula_list_model.h"
#include "ui/document/project_document.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_panel.h"

// The settings as fn leaves them.
inline void SetUpSettings(CMainDialog& window, const std::function<void(CProjectSettings&)>& fn) {
    CProjectSettings settings = window.GetDocument().GetSettings();
    fn(settings);
    window.GetDocument().SetSettings(settings);
}

// The text of the setting that field nId (output file, range start, end or
// step) shows.
inline void SetUpSettingText(CMainDialog& window, int nId, const std::string& strText) {
    SetUpSettings(window, [nId, &strText](CProjectSettings& settings) {
        switch (nId) {
            case IDC_RANGE_START:
                settings.m_strRangeStart = strText;
                break;
            case IDC_RANGE_END:
                settings.m_strRangeEnd = strText;
                break;
            case IDC_RANGE_STEP:
                settings.m_strRangeStep = strText;
                break;
            default:
                settings.m_strOutputFile = strText;
        }
    });
}

inline void SetUpOverwrite(CMainDialog& window, bool bOverwrite) {
    SetUpSettings(window,
                  [bOverwrite](CProjectSettings& settings) { settings.m_bOverwrite = bOverwrite; });
}

// After a test has changed formulae in place: the tabs, the list and the
// panel show them again, with nSelect current (-1: the current one stays).
inline void ShowProject(CMainDialog& window, int nSelect = -1) {
    if (nSelect >= 0) {
        window.GetDocument().SetCurrentIndex(nSelect);
    }
    window.GetFormulaModel().Reset();
    window.GetFormulaPanel().Show();
}

// The project as fn leaves a copy of it, in place of the document's, as a
// loaded one would be: a new history, unchanged. The current formula stays.
inline void SetUpProject(CMainDialog& window, const std::function<void(CProject&)>& fn) {
    CProjectDocument& document = window.GetDocument();
    CProject project = CopyProject(document.GetProject());
    fn(project);
    const int nCurrent = document.GetCurrentIndex();
    document.Replace(std::move(project), document.GetSettings(), document.GetPath(),
                     document.GetFileKind());
    document.SetCurrentIndex(std::min(nCurrent, document.GetCount() - 1));
}
