// Unsaved changes: a change in the document's history since the project was
// last loaded or saved, or typing that leaving a field would commit. The
// title shows the file's name and a mark while there are such changes, and
// closing the window with unsaved changes first asks whether to save them.

#include <string>

#include "archive/path_parts.h"
#include "model/project_copy.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_panel.h"
#include "ui/views/output_panel.h"

namespace {

constexpr const char* kSaveChangesCaption = "Save Changes...";

}  // namespace

bool CMainDialog::HasUncommittedTyping() const {
    return m_pFormulaPanel->HasUncommittedTyping() || m_pOutputPanel->HasUncommittedTyping();
}

CProject CMainDialog::ProjectAsShown() const {
    CProject shown = CopyProject(m_document.GetProject());
    m_pFormulaPanel->ApplyTyping(shown);
    return shown;
}

CProjectSettings CMainDialog::SettingsAsShown() const {
    CProjectSettings shown = m_document.GetSettings();
    m_pOutputPanel->ApplyTyping(shown);
    return shown;
}

bool CMainDialog::IsProjectModified() const {
    return m_document.IsModified() || HasUncommittedTyping();
}

void CMainDialog::UpdateChangeState() {
    const bool bTyping = HasUncommittedTyping();
    m_document.SetUncommittedTyping(bTyping);
    if (bTyping) {
        ClearRunSummary();
    }
    std::string strTitle(GetTemplate().strCaption);
    if (!m_document.GetPath().empty()) {
        strTitle += "  -  " + FileNameOf(m_document.GetPath());
    }
    if (m_document.IsModified()) {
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
    const std::string& strPath = m_document.GetPath();
    const std::string strName =
        strPath.empty() ? std::string("the new project") : FileNameOf(strPath);
    switch (m_platform.messageBox.Show(this, EMessageIcon::Question,
                                       EMessageButtons::SaveDiscardCancelSafe, kSaveChangesCaption,
                                       "Save changes to " + strName + "?")) {
        case EMessageResult::Save:
            // Through the Save command; its dialog when the project has no
            // file of the current version yet.
            return m_bSaveNeedsDialog ? SaveWithDialog() : SaveProjectTo(strPath);
        case EMessageResult::Discard:
            return true;
        default:
            UpdateChangeState();  // the commit may have changed the mark
            return false;
    }
}
