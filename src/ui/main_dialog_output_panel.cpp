// The output and range panel's handlers: each commit of a field, a click on
// Overwrite or a format chosen is one command that changes the document's
// settings, which the panel then shows (views/output_panel.h).
#include <string>

#include "format/format_table.h"
#include "model/text.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/output_panel.h"

namespace {

constexpr const char* kOutputDialogTitle = "Save output as...";

}  // namespace

void CMainDialog::RegisterOutputPanelHandlers() {
    OnSelChange(IDC_FORMAT, &CMainDialog::OnSelChangeFormat);
    OnClicked(IDC_BROWSE_OUTPUT, &CMainDialog::OnBrowseOutput);
    OnClicked(IDC_OVERWRITE, &CMainDialog::OnOverwrite);
    OnKillFocus(IDC_RANGE_START, &CMainDialog::OnKillFocusRangeStart);
    OnKillFocus(IDC_RANGE_END, &CMainDialog::OnKillFocusRangeEnd);
    OnKillFocus(IDC_RANGE_STEP, &CMainDialog::OnKillFocusRangeStep);
    OnKillFocus(IDC_OUTPUT_FILE, &CMainDialog::OnKillFocusOutputFile);
    // While the user types, each range field shows how its text is read.
    for (int nId : {IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        Bind(ENotify::Change, nId, [this, nId] { m_pOutputPanel->ShowRangeReading(nId); });
    }
}

void CMainDialog::OnSelChangeFormat() {
    SetOutputFormat(GetDropDownList(IDC_FORMAT)->GetCurSel());
}

void CMainDialog::SetOutputFormat(int nIndex) {
    CProjectSettings settings = m_pOutputPanel->SettingsWithField(IDC_OUTPUT_FILE);
    settings.m_nFormat = nIndex;
    settings.m_strOutputFile =
        WithListedFormatExtension(settings.m_strOutputFile, settings.m_nFormat);
    CommitSettings("Format", settings);
    // A format the list does not hold leaves the field as the format had it.
    m_pOutputPanel->Show();
}

void CMainDialog::OnOverwrite() {
    CProjectSettings settings = m_document.GetSettings();
    settings.m_bOverwrite = IsDlgButtonChecked(IDC_OVERWRITE);
    CommitSettings("Overwrite", settings);
}

void CMainDialog::OnBrowseOutput() {
    CFileDialogRequest request;
    request.strTitle = kOutputDialogTitle;
    request.strFilter = std::string(OutputFileDialogFilter());
    request.nFilterIndex = OutputFileDialogFilterIndex(m_document.GetSettings().m_nFormat);
    // No default extension, no initial folder, no overwrite question: the
    // run applies Overwrite when it creates the file.
    if (std::optional<std::string> path = m_platform.fileDialogs.GetSaveFileName(this, request)) {
        CProjectSettings settings = m_document.GetSettings();
        settings.m_strOutputFile = *path;
        CommitSettings("Output file", settings);
    }
}

void CMainDialog::OnKillFocusRangeStart() {
    NormaliseRangeField(IDC_RANGE_START);
}
void CMainDialog::OnKillFocusRangeEnd() {
    NormaliseRangeField(IDC_RANGE_END);
}
void CMainDialog::OnKillFocusRangeStep() {
    NormaliseRangeField(IDC_RANGE_STEP);
}

void CMainDialog::NormaliseRangeField(int nId) {
    CProjectSettings settings = m_pOutputPanel->SettingsWithField(nId);
    const std::string strNormal = m_pOutputPanel->NormalisedRangeText(nId);
    (nId == IDC_RANGE_START ? settings.m_strRangeStart
     : nId == IDC_RANGE_END ? settings.m_strRangeEnd
                            : settings.m_strRangeStep) = strNormal;
    CommitSettings("Range", settings);
    // The field shows the normal form also when the settings held it
    // already.
    m_pOutputPanel->Show();
}

void CMainDialog::OnKillFocusOutputFile() {
    CProjectSettings settings = m_document.GetSettings();
    settings.m_strOutputFile = TrimWhiteSpace(GetDlgItemText(IDC_OUTPUT_FILE));
    CommitSettings("Output file", settings);
    m_pOutputPanel->Show();
}
