// Unsaved changes: the project is compared, as the bytes it would be stored
// as, with the project last loaded or saved. The title shows the file's name
// and a mark while they differ, and closing the window with unsaved changes
// first asks whether to save them.

#include <string>

#include "archive/path_parts.h"
#include "model/project_copy.h"
#include "projectfile/project_file.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kSaveChangesCaption = "Save Changes...";

}  // namespace

bool CMainDialog::HasPendingFormulaText() const {
    const int nFocused = GetFocusedId();
    return (nFocused == IDC_EXPRESSION || nFocused == IDC_COMMENTS) &&
           m_project.IndexOf(GetCurrentFormula()) >= 0;
}

CProject CMainDialog::ProjectAsShown() const {
    // The text typed into a focused formula field counts as committed, as
    // leaving the field would commit it. The other fields are read as they
    // stand.
    CProject shown = CopyProject(m_project);
    if (HasPendingFormulaText()) {
        const int nFocused = GetFocusedId();
        const auto nCurrent = static_cast<std::size_t>(m_project.IndexOf(GetCurrentFormula()));
        CFormula& formula = *shown.m_formulas[nCurrent];
        (nFocused == IDC_EXPRESSION ? formula.m_strExpression : formula.m_strComments) =
            GetDlgItemText(nFocused);
    }
    return shown;
}

std::vector<std::uint8_t> CMainDialog::ProjectBytesAsShown() const {
    // Without pending text the project is stored as it is, without a copy.
    return HasPendingFormulaText() ? StoreProjectBytes(ProjectAsShown(), ReadSettingsFromControls())
                                   : StoreProjectBytes(m_project, ReadSettingsFromControls());
}

bool CMainDialog::IsProjectModified() const {
    return ProjectBytesAsShown() != m_storedBytes;
}

void CMainDialog::MarkProjectStored(const std::string& strPath) {
    m_strProjectPath = strPath;
    m_bSaveNeedsDialog = strPath.empty();
    m_storedBytes = ProjectBytesAsShown();
    UpdateChangeState();
}

void CMainDialog::UpdateChangeState() {
    const std::vector<std::uint8_t> bytes = ProjectBytesAsShown();
    if (m_runBytes && *m_runBytes != bytes) {
        ClearRunSummary();
    }
    std::string strTitle(GetTemplate().strCaption);
    if (!m_strProjectPath.empty()) {
        strTitle += "  -  " + FileNameOf(m_strProjectPath);
    }
    if (bytes != m_storedBytes) {
        strTitle += " *";
    }
    if (strTitle != GetWindowText()) {
        SetWindowText(strTitle);
    }
}

void CMainDialog::OnEventRouted(ENotify, int) {
    UpdateChangeState();
    ScheduleFormulaCheck();
}

void CMainDialog::OnCancel() {
    // The question and a save see what the window shows.
    CommitFocusedEdit();
    if (!IsProjectModified() || SaveOrDiscardChanges()) {
        CDialog::OnCancel();
    }
}

bool CMainDialog::SaveOrDiscardChanges() {
    const std::string strName =
        m_strProjectPath.empty() ? std::string("the new project") : FileNameOf(m_strProjectPath);
    switch (m_platform.messageBox.Show(this, EMessageIcon::Question,
                                       EMessageButtons::SaveDiscardCancel, kSaveChangesCaption,
                                       "Save changes to " + strName + "?")) {
        case EMessageResult::Save:
            // Through the Save command; its dialog when the project has no
            // file of the current version yet.
            return m_bSaveNeedsDialog ? SaveWithDialog() : SaveProjectTo(m_strProjectPath);
        case EMessageResult::Discard:
            return true;
        default:
            UpdateChangeState();  // the commit may have changed the mark
            return false;
    }
}
