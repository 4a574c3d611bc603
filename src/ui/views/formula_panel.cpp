/*
 * Mirrors the document's current formula in the dialog's controls and decides which of them can be
 * used. Document signals lead to Show, which fills the fields, hands the integer settings to the
 * CIntegerRow, applies the enabling rules unless the panel is locked, and then emits FormulaShown.
 * Text still being typed stays in its field: TypingFieldId finds it by comparing the focused field
 * with the current formula, and ApplyTyping puts it into a copy that the caller supplies.
 * Unlocking must come before the enabling rules, since it enables every control.
 */
#include "ui/views/formula_panel.h"

#include "format/format_table.h"
#include "model/formula.h"
#include "model/project.h"
#include "ui/document/project_document.h"
#include "ui/framework/dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/integer_row.h"
#include "ui/views/panel_lock.h"

namespace {

// Every control of the panel, in template order, but for the integer row's,
// which the row locks: the run locks them all.
constexpr std::initializer_list<int> kPanelControls = {
    IDC_EXPRESSION,     IDC_PRESETS,       IDC_FORMULA_HELP, IDC_DATA_SIZE_LABEL,
    IDC_SIZE_BYTE,      IDC_SIZE_WORD,     IDC_SIZE_DWORD,   IDC_BYTE_ORDER_LABEL,
    IDC_ORDER_LITTLE,   IDC_ORDER_BIG,     IDC_TYPE_LABEL,   IDC_TYPE_FORMULA,
    IDC_POV_STRING,     IDC_TYPE_FILENAME, IDC_BROWSE_INPUT, IDC_USE_SIZE,
    IDC_CONTROL_LABEL,  IDC_REMOVE,        IDC_RENAME,       IDC_INCLUDE,
    IDC_COMMENTS_LABEL, IDC_COMMENTS,
};

// The controls whose enablement depends on the formula and the format.
constexpr std::initializer_list<int> kRuledControls = {
    IDC_SIZE_BYTE,    IDC_SIZE_WORD,  IDC_SIZE_DWORD,       IDC_DATA_SIZE_LABEL,
    IDC_ORDER_LITTLE, IDC_ORDER_BIG,  IDC_BYTE_ORDER_LABEL, IDC_BROWSE_INPUT,
    IDC_USE_SIZE,     IDC_POV_STRING, IDC_PRESETS,
};

// Sets a field's text only when it differs, so that the field keeps its
// own undo history and cursor when it already shows the text.
void ShowText(CDialog& window, int nId, const std::string& strText) {
    if (window.GetDlgItemText(nId) != strText) {
        window.SetDlgItemText(nId, strText);
    }
}

}  // namespace

// The window is the Qt parent of the panel, and the panel that of the row, so the row is deleted
// with the panel. Each connection has the panel as its context object, so Qt drops it when the
// panel is destroyed.
CFormulaPanel::CFormulaPanel(CDialog& window, CProjectDocument& document, IBeeper& beeper)
    : QObject(&window),
      m_window(window),
      m_document(document),
      m_pIntegerRow(new CIntegerRow(window, document, beeper, this)) {
    // The signal can name a formula that is not on show. If formula 2 changes while formula 0 is
    // current, the controls stay as they are.
    connect(&document, &CProjectDocument::FormulaChanged, this, [this](int nIndex) {
        if (nIndex == m_document.GetCurrentIndex()) {
            Show();
        }
    });
    connect(&document, &CProjectDocument::CurrentChanged, this, &CFormulaPanel::Show);
    connect(&document, &CProjectDocument::ListChanged, this, &CFormulaPanel::Show);
    connect(&document, &CProjectDocument::ProjectReplaced, this, &CFormulaPanel::Show);
    // The byte order buttons and "POV str" depend on the format.
    connect(&document, &CProjectDocument::SettingsChanged, this, &CFormulaPanel::Show);
}

bool CFormulaPanel::IsEnabledFor(int nId, const CFormula* pFormula, int nFormat) {
    // Inclusion counts for the data size, the format for the byte order.
    const bool bFile = pFormula != nullptr && !pFormula->m_bIsFormula;
    // Null when the index matches no format. The POV string is then disabled, and so is the byte
    // order unless the formula is an input file.
    const CFormatRow* pFormat = FindFormatOfIndex(nFormat);
    switch (nId) {
        case IDC_SIZE_BYTE:
        case IDC_SIZE_WORD:
        case IDC_SIZE_DWORD:
        case IDC_DATA_SIZE_LABEL:
            // An input file has its size controls enabled whether it is included or not, an
            // expression only while it is included. Without a formula they are disabled.
            return bFile || (pFormula != nullptr && pFormula->m_bIncluded);
        case IDC_ORDER_LITTLE:
        case IDC_ORDER_BIG:
        case IDC_BYTE_ORDER_LABEL:
            return bFile || (pFormat != nullptr && pFormat->UsesByteOrder());
        case IDC_BROWSE_INPUT:
        case IDC_USE_SIZE:
            return bFile;
        case IDC_POV_STRING:
            return pFormat != nullptr && pFormat->UsesPovString();
        case IDC_PRESETS:
            // Presets are formulae, for a formula.
            return pFormula != nullptr && pFormula->m_bIsFormula;
        default:
            return true;
    }
}

void CFormulaPanel::Show() {
    // Without a current formula the fields and the enablement stay as they were, and FormulaShown
    // is not emitted.
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    ShowText(m_window, IDC_EXPRESSION, pFormula->m_strExpression);
    ShowText(m_window, IDC_COMMENTS, pFormula->m_strComments);

    // A code outside the buttons' range leaves them as they are.
    const std::int32_t nSize = pFormula->m_nDataSize;
    if (nSize == kDataSizeByte || nSize == kDataSizeWord || nSize == kDataSizeDoubleWord) {
        m_window.CheckDlgButton(IDC_SIZE_BYTE, nSize == kDataSizeByte);
        m_window.CheckDlgButton(IDC_SIZE_WORD, nSize == kDataSizeWord);
        m_window.CheckDlgButton(IDC_SIZE_DWORD, nSize == kDataSizeDoubleWord);
    }
    const std::int32_t nOrder = pFormula->m_nByteOrder;
    if (nOrder == kByteOrderMostSignificantFirst || nOrder == kByteOrderLeastSignificantFirst) {
        m_window.CheckDlgButton(IDC_ORDER_LITTLE, nOrder == kByteOrderMostSignificantFirst);
        m_window.CheckDlgButton(IDC_ORDER_BIG, nOrder == kByteOrderLeastSignificantFirst);
    }
    m_window.CheckDlgButton(IDC_TYPE_FORMULA, pFormula->m_bIsFormula);
    m_window.CheckDlgButton(IDC_TYPE_FILENAME, !pFormula->m_bIsFormula);
    m_window.CheckDlgButton(IDC_INCLUDE, pFormula->m_bIncluded);
    m_pIntegerRow->Show(*pFormula);

    // Enabling controls here during a run would undo part of the lock. SetLocked(false) applies
    // the rules for whatever formula is current by then.
    if (!m_bLocked) {
        ApplyEnablement(pFormula);
    }
    // Emitted last, so that receivers find the controls already filled. It is sent while the panel
    // is locked too.
    emit FormulaShown(pFormula);
}

void CFormulaPanel::ApplyEnablement(const CFormula* pFormula) {
    const int nFormat = m_document.GetSettings().m_nFormat;
    for (int nId : kRuledControls) {
        m_window.EnableDlgItem(nId, IsEnabledFor(nId, pFormula, nFormat));
    }
    m_pIntegerRow->ApplyEnablement(pFormula);
}

void CFormulaPanel::SetLocked(bool bLocked) {
    m_bLocked = bLocked;
    // Unlocking enables every listed control, so ApplyEnablement has to follow it. In the reverse
    // order, Browse would end up enabled for an expression, for example.
    LockControls(m_window, kPanelControls, bLocked);
    m_pIntegerRow->SetLocked(bLocked);
    if (!bLocked) {
        ApplyEnablement(m_document.GetCurrentFormula());
    }
}

// Both conditions are needed: a focused field whose text equals the stored one has nothing to
// commit. Without a current formula there is nothing to compare with, so the answer is 0.
int CFormulaPanel::TypingFieldId() const {
    const int nFocused = m_window.GetFocusedId();
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return 0;
    }
    if (nFocused == IDC_EXPRESSION &&
        m_window.GetDlgItemText(IDC_EXPRESSION) != pFormula->m_strExpression) {
        return IDC_EXPRESSION;
    }
    if (nFocused == IDC_COMMENTS &&
        m_window.GetDlgItemText(IDC_COMMENTS) != pFormula->m_strComments) {
        return IDC_COMMENTS;
    }
    return 0;
}

bool CFormulaPanel::HasUncommittedTyping() const {
    const CFormula* pFormula = m_document.GetCurrentFormula();
    return TypingFieldId() != 0 ||
           (pFormula != nullptr && m_pIntegerRow->HasUncommittedTyping(*pFormula));
}

void CFormulaPanel::ApplyTyping(CProject& project) const {
    if (CFormula* pFormula = project.GetFormula(m_document.GetCurrentIndex())) {
        ApplyTyping(*pFormula);
    }
}

void CFormulaPanel::ApplyTyping(CFormula& formula) const {
    // The comparison is with the document's current formula, not with the argument, so formula
    // should be a copy of the current one.
    const int nId = TypingFieldId();
    // This has to stand before the early return: while the bits field has the focus nId is 0, and
    // a typed width would otherwise be dropped.
    m_pIntegerRow->ApplyTyping(formula);
    if (nId == 0) {
        return;
    }
    (nId == IDC_EXPRESSION ? formula.m_strExpression : formula.m_strComments) =
        m_window.GetDlgItemText(nId);
}
