#include "ui/views/output_panel.h"

#include "format/format_table.h"
#include "model/project_settings.h"
#include "model/text.h"
#include "ui/document/project_document.h"
#include "ui/framework/dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/panel_lock.h"

namespace {

// Every control of the panel, with the range's: the run locks them all.
constexpr std::initializer_list<int> kPanelControls = {
    IDC_GENERATION_GROUP,  IDC_RANGE_LABEL,  IDC_RANGE_START,
    IDC_TO_LABEL,          IDC_RANGE_END,    IDC_STEP_LABEL,
    IDC_RANGE_STEP,        IDC_RANGE_HELP,   IDC_OUTPUT_GROUP,
    IDC_OUTPUT_FILE_LABEL, IDC_OUTPUT_FILE,  IDC_OVERWRITE,
    IDC_BROWSE_OUTPUT,     IDC_FORMAT_LABEL, IDC_FORMAT,
    IDC_FORMAT_HELP,       IDC_PREVIEW,      IDC_EXPORT,
};

// The fields that hold a text of the settings.
constexpr std::initializer_list<int> kTextFields = {IDC_OUTPUT_FILE, IDC_RANGE_START, IDC_RANGE_END,
                                                    IDC_RANGE_STEP};

// The settings' text that field nId shows.
std::string& TextOf(CProjectSettings& settings, int nId) {
    switch (nId) {
        case IDC_RANGE_START:
            return settings.m_strRangeStart;
        case IDC_RANGE_END:
            return settings.m_strRangeEnd;
        case IDC_RANGE_STEP:
            return settings.m_strRangeStep;
        default:
            return settings.m_strOutputFile;
    }
}

}  // namespace

COutputPanel::COutputPanel(CDialog& window, CProjectDocument& document)
    : QObject(&window), m_window(window), m_document(document) {
    connect(&document, &CProjectDocument::SettingsChanged, this, &COutputPanel::Show);
    connect(&document, &CProjectDocument::ProjectReplaced, this, &COutputPanel::Show);
}

void COutputPanel::Show() {
    const CProjectSettings& settings = m_document.GetSettings();
    m_window.GetDropDownList(IDC_FORMAT)
        ->SetCurSel(FindFormatOfIndex(settings.m_nFormat) != nullptr ? settings.m_nFormat : -1);
    m_window.CheckDlgButton(IDC_OVERWRITE, settings.m_bOverwrite);
    if (m_window.GetDlgItemText(IDC_OUTPUT_FILE) != settings.m_strOutputFile) {
        m_window.SetDlgItemText(IDC_OUTPUT_FILE, settings.m_strOutputFile);
    }
    SetRangeText(IDC_RANGE_START, settings.m_strRangeStart);
    SetRangeText(IDC_RANGE_END, settings.m_strRangeEnd);
    SetRangeText(IDC_RANGE_STEP, settings.m_strRangeStep);
}

void COutputPanel::SetLocked(bool bLocked) {
    m_bLocked = bLocked;
    LockControls(m_window, kPanelControls, bLocked);
}

CProjectSettings COutputPanel::SettingsWithField(int nId) const {
    CProjectSettings settings = m_document.GetSettings();
    TextOf(settings, nId) = m_window.GetDlgItemText(nId);
    return settings;
}

std::string COutputPanel::NormalisedRangeText(int nId) const {
    // The same conversion as the run's, so the field shows what a run uses.
    return std::to_string(ConvertRangeText(m_window.GetDlgItemText(nId)));
}

// A field holds typed text exactly while its text differs from the setting
// it shows: every commit and every change of the settings shows them again.
// The focus does not decide, as it can move without a commit (when the
// window is activated again, say).
bool COutputPanel::HasUncommittedTyping() const {
    CProjectSettings settings = m_document.GetSettings();
    for (int nId : kTextFields) {
        if (m_window.GetDlgItemText(nId) != TextOf(settings, nId)) {
            return true;
        }
    }
    return false;
}

void COutputPanel::ApplyTyping(CProjectSettings& settings) const {
    for (int nId : kTextFields) {
        TextOf(settings, nId) = m_window.GetDlgItemText(nId);
    }
}

void COutputPanel::SetRangeText(int nId, const std::string& strText) {
    if (m_window.GetDlgItemText(nId) != strText) {
        m_window.SetDlgItemText(nId, strText);
    }
    ShowRangeReading(nId);
}

// A text without digits is read as 0, which is seldom what was meant: the
// field is marked until it holds a number.
void COutputPanel::ShowRangeReading(int nId) {
    const std::string strText = m_window.GetDlgItemText(nId);
    const bool bNumber = RangeTextHoldsNumber(strText);
    m_window.MarkDlgItemInvalid(nId, !bNumber);
    m_window.SetDlgItemToolTip(nId, bNumber
                                        ? "Read as " + std::to_string(ConvertRangeText(strText)) +
                                              ": leading blanks, a sign and the digits up to "
                                              "the first other character"
                                        : "No number: this text is read as 0");
}
