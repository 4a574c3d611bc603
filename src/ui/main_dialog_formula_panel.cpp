// The formula panel: every change the user makes there goes straight into the
// current formula, and every change of the list ends with a rebuild of the
// tabs and a refresh of the panel.
#include "ui/main_dialog.h"

#include <string>
#include <vector>

#include "expr/references.h"
#include "ui/edit_string_dialog.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kRenameHelp =
    "Edit the name of this formula.\n\nThe following characters allowed only:\n\t0 to 9, a to z, "
    "A to Z and underscore (_).\n\nThe formula's name cannot start with a number (0 to 9).";

constexpr const char* kPovStringHelp =
    "Enter the string outputed to the POVRay file for this formula.\n\nYou can also use the "
    "folowing variables:\n\t%NAME  -  The name of the formula.\n\t%VALUE  -  The current value.";

// Runs the edit-string dialog over pOwner and gives back its text: the edited
// text trimmed after OK, strValue after any other way of closing it.
std::string EditString(QWidget* pOwner, const std::string& strCaption, const std::string& strValue,
                       const std::string& strHelp) {
    CEditStringDialog dlg(pOwner);
    dlg.m_strCaption = strCaption;
    dlg.m_strValue = strValue;
    dlg.m_strHelp = strHelp;
    dlg.DoModal();
    return dlg.m_strValue;
}

}  // namespace

void CMainDialog::RegisterFormulaPanelHandlers() {
    OnSelChange(IDC_FORMULA_TABS, &CMainDialog::OnSelChangeFormulaTab);
    OnKillFocus(IDC_EXPRESSION, &CMainDialog::OnKillFocusExpression);
    OnKillFocus(IDC_COMMENTS, &CMainDialog::OnKillFocusComments);
    OnClicked(IDC_SIZE_BYTE, &CMainDialog::OnDataSizeByte);
    OnClicked(IDC_SIZE_WORD, &CMainDialog::OnDataSizeWord);
    OnClicked(IDC_SIZE_DWORD, &CMainDialog::OnDataSizeDoubleWord);
    OnClicked(IDC_ORDER_LITTLE, &CMainDialog::OnByteOrderLittle);
    OnClicked(IDC_ORDER_BIG, &CMainDialog::OnByteOrderBig);
    OnClicked(IDC_TYPE_FORMULA, &CMainDialog::OnTypeFormula);
    OnClicked(IDC_TYPE_FILENAME, &CMainDialog::OnTypeFilename);
    OnClicked(IDC_INCLUDE, &CMainDialog::OnInclude);
    OnClicked(IDC_POV_STRING, &CMainDialog::OnPovString);
    OnClicked(IDC_BROWSE_INPUT, &CMainDialog::OnBrowseInput);
    OnClicked(IDC_FORMULA_LIST, &CMainDialog::OnListClick);
    OnClicked(IDC_REMOVE, &CMainDialog::OnRemove);
    OnClicked(IDC_RENAME, &CMainDialog::OnRename);
    OnClicked(IDC_UP, &CMainDialog::OnUp);
    OnClicked(IDC_DOWN, &CMainDialog::OnDown);
    OnClicked(IDC_PRESETS, &CMainDialog::OnPresets);
}

// The user chose a tab; "(New)" adds a formula in its place.
void CMainDialog::OnSelChangeFormulaTab() {
    CFormula* pFormula = GetCurrentFormula();
    SelectFormulaIndex(GetTabStrip(IDC_FORMULA_TABS)->GetCurSel());
    if (pFormula == nullptr) {
        pFormula = m_project.GetFormula(m_project.AddNewFormula());
    }
    RebuildFormulaTabs(-1);
    RefreshFormulaPanel(pFormula);
}

void CMainDialog::OnListClick() {
    const int nRow = GetReportList(IDC_FORMULA_LIST)->GetSelectedItem();
    if (nRow < 0) {
        return;
    }
    RebuildFormulaTabs(nRow);
    RefreshFormulaPanel(GetCurrentFormula());
}

// The texts are stored as they stand, untrimmed; a field the user did not
// change gives back the bytes it was given.
void CMainDialog::OnKillFocusExpression() {
    CommitExpressionText(GetDlgItemText(IDC_EXPRESSION));
}

void CMainDialog::CommitExpressionText(const std::string& strText) {
    if (GetDlgItemText(IDC_EXPRESSION) != strText) {
        SetDlgItemText(IDC_EXPRESSION, strText);
    }
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_strExpression = strText;
    }
}

void CMainDialog::OnKillFocusComments() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_strComments = GetDlgItemText(IDC_COMMENTS);
    }
}

// Size and order: no enablement depends on them, so no refresh.
void CMainDialog::OnDataSizeByte() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_nDataSize = kDataSizeByte;
    }
}

void CMainDialog::OnDataSizeWord() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_nDataSize = kDataSizeWord;
    }
}

void CMainDialog::OnDataSizeDoubleWord() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_nDataSize = kDataSizeDoubleWord;
    }
}

// "Little Endion (eg, 01234567h)" shows the bytes in the order they are
// written: the most significant first.
void CMainDialog::OnByteOrderLittle() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_nByteOrder = kByteOrderMostSignificantFirst;
    }
}

void CMainDialog::OnByteOrderBig() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_nByteOrder = kByteOrderLeastSignificantFirst;
    }
}

void CMainDialog::OnTypeFormula() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_bIsFormula = true;
        RefreshFormulaPanel(pFormula);
    }
}

void CMainDialog::OnTypeFilename() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_bIsFormula = false;
        RefreshFormulaPanel(pFormula);
    }
}

// The row's "Yes"/"No" and the counter follow through the rebuild.
void CMainDialog::OnInclude() {
    if (CFormula* pFormula = GetCurrentFormula()) {
        pFormula->m_bIncluded = IsDlgButtonChecked(IDC_INCLUDE);
        RefreshFormulaPanel(pFormula);
        RebuildFormulaTabs(-1);
    }
}

void CMainDialog::OnRemove() {
    const CListResult result = m_project.RemoveFormula(GetTabStrip(IDC_FORMULA_TABS)->GetCurSel());
    if (result.notice) {
        ShowNotice(*result.notice);
    }
    if (!result.bChanged) {
        return;
    }
    RebuildFormulaTabs(result.nSelect);
    RefreshFormulaPanel(GetCurrentFormula());
    update();
}

// A cancelled dialog hands back the old name, which still goes through the
// sanitising of RenameFormula. Later formulae that referred to the old name
// are changed to the new one when the user agrees.
void CMainDialog::OnRename() {
    CFormula* pFormula = GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strCaption =
        "Rename this formula...  (ID# " + std::to_string(static_cast<int>(pFormula->m_nId)) + ")";
    const std::string strName = EditString(this, strCaption, pFormula->m_strName, kRenameHelp);
    const std::string strOldName = pFormula->m_strName;
    if (const auto notice = m_project.RenameFormula(*pFormula, strName)) {
        ShowNotice(*notice);
    }
    const std::vector<CReferenceChange> changes =
        FindRenamedReferences(m_project, *pFormula, strOldName);
    if (!changes.empty() &&
        ShowNotice(MakeRenameReferencesQuestion(changes.size(), strOldName, pFormula->m_strName)) ==
            EMessageResult::Ok) {
        ApplyReferenceChanges(changes);
    }
    RebuildFormulaTabs(-1);
    RefreshFormulaPanel(GetCurrentFormula());
}

void CMainDialog::OnUp() {
    const int nRow = GetReportList(IDC_FORMULA_LIST)->GetSelectedItem();
    if (nRow >= 0) {
        MoveFormula(nRow - 1);
    }
}

void CMainDialog::OnDown() {
    const int nRow = GetReportList(IDC_FORMULA_LIST)->GetSelectedItem();
    if (nRow >= 0) {
        MoveFormula(nRow);
    }
}

// Exchanges the formulae at nFirst and nFirst + 1; the selected formula keeps
// the selection. Without a formula on either side it only beeps.
void CMainDialog::MoveFormula(int nFirst) {
    const CListResult result =
        m_project.SwapFormulas(nFirst, GetTabStrip(IDC_FORMULA_TABS)->GetCurSel());
    if (result.beep) {
        m_platform.beeper.Beep(result.beep->nFrequencyHz, result.beep->nDurationMs);
    }
    if (!result.bChanged) {
        return;
    }
    RebuildFormulaTabs(result.nSelect);
    RefreshFormulaPanel(GetCurrentFormula());
}

void CMainDialog::OnPovString() {
    CFormula* pFormula = GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    pFormula->m_strPovString = EditString(this, "Edit formula's output POV string...",
                                          pFormula->m_strPovString, kPovStringHelp);
}

void CMainDialog::OnBrowseInput() {
    CFileDialogRequest request;
    request.strTitle = "Select input file...";
    request.strFilter = "Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|";
    request.nFilterIndex = 0;
    const auto path = m_platform.fileDialogs.GetOpenFileName(this, request);
    if (!path) {
        return;
    }
    CommitExpressionText(*path);
}
