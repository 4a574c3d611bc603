// The output and range panel: the output file field, Overwrite, the format
// list and the three range fields. These controls hold the project settings
// that are not formulae; Generate and Save read them, Load sets them.
#include <array>
#include <string>
#include <string_view>

#include "format/format_table.h"
#include "model/text.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

namespace {

// Endings (compared in upper case) that a format change replaces.
constexpr std::array<std::string_view, 3> kReplacedExtensions = {".INC", ".DAT", ".POV"};

// The output file text for a new format: a known extension in any letter case
// is cut off, then the format's own is appended (none for an unknown format).
std::string WithFormatExtension(std::string strText, int nIndex) {
    const std::size_t nTail = strText.size() < 4 ? strText.size() : 4;
    const std::string strEnding =
        ToUpperAscii(std::string_view(strText).substr(strText.size() - nTail));
    for (std::string_view known : kReplacedExtensions) {
        if (strEnding == known) {
            strText.resize(strText.size() - 4);
            break;
        }
    }
    if (const CFormatRow* pFormat = FindFormatOfIndex(nIndex)) {
        strText += pFormat->extension;
    }
    return strText;
}

constexpr const char* kOutputDialogTitle = "Save output as...";
constexpr const char* kOutputDialogFilter =
    "Include Files (*.inc)|*.inc|Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|";
constexpr int kIncludeFilesFilter = 0;
constexpr int kRawDataFilesFilter = 1;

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
        Bind(ENotify::Change, nId, [this, nId] { ShowRangeReading(nId); });
    }
}

void CMainDialog::SetOutputFormat(int nIndex, bool bRefreshPanel) {
    GetDropDownList(IDC_FORMAT)->SetCurSel(FindFormatOfIndex(nIndex) != nullptr ? nIndex : -1);
    if (bRefreshPanel) {
        // The byte order buttons and "POV str" depend on the format.
        if (const CFormula* pFormula = GetCurrentFormula()) {
            RefreshFormulaPanel(pFormula);
        }
    }
    SetDlgItemText(IDC_OUTPUT_FILE, WithFormatExtension(GetDlgItemText(IDC_OUTPUT_FILE), nIndex));
}

CProjectSettings CMainDialog::ReadSettingsFromControls() const {
    CProjectSettings settings;
    settings.m_nFormat = GetDropDownList(IDC_FORMAT)->GetCurSel();
    settings.m_bOverwrite = IsDlgButtonChecked(IDC_OVERWRITE);
    settings.m_strOutputFile = GetDlgItemText(IDC_OUTPUT_FILE);
    settings.m_strRangeStart = GetDlgItemText(IDC_RANGE_START);
    settings.m_strRangeEnd = GetDlgItemText(IDC_RANGE_END);
    settings.m_strRangeStep = GetDlgItemText(IDC_RANGE_STEP);
    return settings;
}

void CMainDialog::PutSettingsIntoControls(const CProjectSettings& settings) {
    // The tab strip does not name the project's formulae yet (after Load it
    // names the previous ones, at start-up none), so the format is set
    // without the panel refresh.
    PutSettingsIntoFields(settings, false);
    RebuildFormulaTabs(0);
    RefreshFormulaPanel(GetCurrentFormula());
}

void CMainDialog::PutSettingsIntoFields(const CProjectSettings& settings, bool bRefreshPanel) {
    SetOutputFormat(settings.m_nFormat, bRefreshPanel);
    CheckDlgButton(IDC_OVERWRITE, settings.m_bOverwrite);
    // After SetOutputFormat, so that the stored output text wins over the
    // one whose extension it rewrote.
    SetDlgItemText(IDC_OUTPUT_FILE, settings.m_strOutputFile);
    SetRangeText(IDC_RANGE_START, settings.m_strRangeStart);
    SetRangeText(IDC_RANGE_END, settings.m_strRangeEnd);
    SetRangeText(IDC_RANGE_STEP, settings.m_strRangeStep);
    m_committedSettings = ReadSettingsFromControls();
}

void CMainDialog::OnSelChangeFormat() {
    SetOutputFormat(GetDropDownList(IDC_FORMAT)->GetCurSel());
    CommitSettings("Format");
}

void CMainDialog::OnOverwrite() {
    CommitSettings("Overwrite");
}

void CMainDialog::OnBrowseOutput() {
    CFileDialogRequest request;
    request.strTitle = kOutputDialogTitle;
    request.strFilter = kOutputDialogFilter;
    request.nFilterIndex = GetDropDownList(IDC_FORMAT)->GetCurSel() == kFormatRaw
                               ? kRawDataFilesFilter
                               : kIncludeFilesFilter;
    // No default extension, no initial folder, no overwrite question: the
    // run applies Overwrite when it creates the file.
    if (std::optional<std::string> path = m_platform.fileDialogs.GetSaveFileName(this, request)) {
        SetDlgItemText(IDC_OUTPUT_FILE, *path);
        CommitSettings("Output file");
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
    // The same conversion as the run's, so the field shows what a run uses.
    SetRangeText(nId, std::to_string(ConvertRangeText(GetDlgItemText(nId))));
    CommitSettings("Range");
}

void CMainDialog::SetRangeText(int nId, const std::string& strText) {
    SetDlgItemText(nId, strText);
    ShowRangeReading(nId);
}

// A text without digits is read as 0, which is seldom what was meant: the
// field is marked until it holds a number.
void CMainDialog::ShowRangeReading(int nId) {
    const std::string strText = GetDlgItemText(nId);
    const bool bNumber = RangeTextHoldsNumber(strText);
    MarkDlgItemInvalid(nId, !bNumber);
    SetDlgItemToolTip(nId, bNumber ? "Read as " + std::to_string(ConvertRangeText(strText)) +
                                         ": leading blanks, a sign and the digits up to the "
                                         "first other character"
                                   : "No number: this text is read as 0");
}

void CMainDialog::OnKillFocusOutputFile() {
    SetDlgItemText(IDC_OUTPUT_FILE, TrimWhiteSpace(GetDlgItemText(IDC_OUTPUT_FILE)));
    CommitSettings("Output file");
}
