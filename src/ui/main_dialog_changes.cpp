// Unsaved changes: the project is compared, as the bytes it would be stored
// as, with the project last loaded or saved. The title shows the file's name
// and a mark while they differ, and closing the window with unsaved changes
// first asks whether to save them.
#include <filesystem>
#include <string>
#include <utility>

#include "projectfile/project_file.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kSaveChangesCaption = "Save Changes...";

// The name the title and the question give the project's file.
std::string FileNameOf(const std::string& strPath) {
    return std::filesystem::path(strPath).filename().string();
}

}  // namespace

std::vector<std::uint8_t> CMainDialog::ProjectBytesAsShown() {
    // The text typed into a focused formula field counts as committed, as
    // leaving the field would commit it. The other fields are read as they
    // stand.
    CFormula* pFormula = GetCurrentFormula();
    const int nFocused = GetFocusedId();
    std::string* pField = nullptr;
    if (pFormula != nullptr && nFocused == IDC_EXPRESSION) {
        pField = &pFormula->m_strExpression;
    } else if (pFormula != nullptr && nFocused == IDC_COMMENTS) {
        pField = &pFormula->m_strComments;
    }
    if (pField == nullptr) {
        return StoreProjectBytes(m_project, ReadSettingsFromControls());
    }
    struct CRestore {
        std::string& strField;
        std::string strCommitted;
        ~CRestore() { strField = std::move(strCommitted); }
    } restore{*pField, std::exchange(*pField, GetDlgItemText(nFocused))};
    return StoreProjectBytes(m_project, ReadSettingsFromControls());
}

bool CMainDialog::IsProjectModified() {
    return ProjectBytesAsShown() != m_storedBytes;
}

void CMainDialog::MarkProjectStored(const std::string& strPath) {
    m_strProjectPath = strPath;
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
}

void CMainDialog::OnCancel() {
    // The question and a save see what the window shows.
    CommitFocusedEdit();
    if (!IsProjectModified() || SaveOrDiscardBeforeClosing()) {
        CDialog::OnCancel();
    }
}

bool CMainDialog::SaveOrDiscardBeforeClosing() {
    const std::string strName =
        m_strProjectPath.empty() ? std::string("the new project") : FileNameOf(m_strProjectPath);
    switch (m_platform.messageBox.Show(this, EMessageIcon::Question,
                                       EMessageButtons::SaveDiscardCancel, kSaveChangesCaption,
                                       "Save changes to " + strName + "?")) {
        case EMessageResult::Save:
            // Through the Save command; its dialog when the project has no file.
            return m_strProjectPath.empty() ? SaveWithDialog() : SaveProjectTo(m_strProjectPath);
        case EMessageResult::Discard:
            return true;
        default:
            UpdateChangeState();  // the commit may have changed the mark
            return false;
    }
}
