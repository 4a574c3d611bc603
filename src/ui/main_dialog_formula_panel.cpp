// The formula panel: every change the user makes there goes into the current
// formula as one change of the undo history, and every change of the list
// ends with a rebuild of the tabs and a refresh of the panel.
#include "ui/main_dialog.h"

#include <string>
#include <vector>

#include "expr/references.h"
#include "model/project_copy.h"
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

// The user chose a tab; "(New)" adds a formula in its place, which the
// command shows.
void CMainDialog::OnSelChangeFormulaTab() {
    CFormula* pFormula = GetCurrentFormula();
    SelectFormulaIndex(GetTabStrip(IDC_FORMULA_TABS)->GetCurSel());
    if (pFormula == nullptr) {
        m_undo.push(new CAddFormulaCommand(*this));
        return;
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
// change gives back the bytes it was given, and makes no change.
void CMainDialog::OnKillFocusExpression() {
    CommitFormulaText(GetDlgItemText(IDC_EXPRESSION));
}

void CMainDialog::OnKillFocusComments() {
    const std::string strText = GetDlgItemText(IDC_COMMENTS);
    ChangeCurrentFormula("Comments", [&strText](CFormula& f) { f.m_strComments = strText; });
}

// Size and order: no enablement depends on them, so no refresh.
void CMainDialog::OnDataSizeByte() {
    ChangeCurrentFormula("Data size", [](CFormula& f) { f.m_nDataSize = kDataSizeByte; });
}

void CMainDialog::OnDataSizeWord() {
    ChangeCurrentFormula("Data size", [](CFormula& f) { f.m_nDataSize = kDataSizeWord; });
}

void CMainDialog::OnDataSizeDoubleWord() {
    ChangeCurrentFormula("Data size", [](CFormula& f) { f.m_nDataSize = kDataSizeDoubleWord; });
}

// The handlers keep the names of the buttons' first captions, which had the
// orders the wrong way round: this one is "Big endian (eg, 01234567h)", code
// 0, which writes the most significant byte first as its example shows.
void CMainDialog::OnByteOrderLittle() {
    ChangeCurrentFormula("Byte order",
                         [](CFormula& f) { f.m_nByteOrder = kByteOrderMostSignificantFirst; });
}

void CMainDialog::OnByteOrderBig() {
    ChangeCurrentFormula("Byte order",
                         [](CFormula& f) { f.m_nByteOrder = kByteOrderLeastSignificantFirst; });
}

void CMainDialog::OnTypeFormula() {
    ChangeCurrentFormula("Type", [](CFormula& f) { f.m_bIsFormula = true; });
    RefreshFormulaPanel(GetCurrentFormula());
}

void CMainDialog::OnTypeFilename() {
    ChangeCurrentFormula("Type", [](CFormula& f) { f.m_bIsFormula = false; });
    RefreshFormulaPanel(GetCurrentFormula());
}

// The row's "Yes"/"No" and the counter follow through the rebuild.
void CMainDialog::OnInclude() {
    const bool bIncluded = IsDlgButtonChecked(IDC_INCLUDE);
    ChangeCurrentFormula("Inclusion", [bIncluded](CFormula& f) { f.m_bIncluded = bIncluded; });
    RefreshFormulaPanel(GetCurrentFormula());
    RebuildFormulaTabs(-1);
}

// A formula that others refer to is removed only when the user agrees: their
// references would then fail, or read another formula of that name.
void CMainDialog::OnRemove() {
    const int nIndex = GetTabStrip(IDC_FORMULA_TABS)->GetCurSel();
    if (const std::optional<CNotice> refusal = m_project.CheckRemoval(nIndex)) {
        ShowNotice(*refusal);
        return;
    }
    const CFormula& formula = *m_project.GetFormula(nIndex);
    if (const std::size_t nReferring = CountReferringFormulae(m_project, formula);
        nReferring != 0 && ShowNotice(MakeRemoveReferencesQuestion(
                               nReferring, formula.m_strName)) != EMessageResult::Ok) {
        return;
    }
    m_undo.push(new CRemoveFormulaCommand(*this, nIndex));
}

// A cancelled dialog hands back the old name, which still goes through the
// sanitising of RenameFormula. A name that another formula has, or an empty
// one, is kept only when the user agrees. Later formulae that referred to the
// old name are changed to the new one when the user agrees. The rename and
// those changes are one change of the undo history.
void CMainDialog::OnRename() {
    CFormula* pFormula = GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strCaption =
        "Rename this formula...  (ID# " + std::to_string(static_cast<int>(pFormula->m_nId)) + ")";
    const std::string strName = EditString(this, strCaption, pFormula->m_strName, kRenameHelp);
    const int nIndex = m_project.IndexOf(pFormula);
    std::vector<CFormulaChange> changes;
    changes.push_back({nIndex, CopyFormula(*pFormula), nullptr});
    const CFormula& before = *changes.front().pBefore;
    if (const auto notice = m_project.RenameFormula(*pFormula, strName)) {
        ShowNotice(*notice);
    }
    const std::optional<CNotice> clash = pFormula->m_strName != before.m_strName
                                             ? MakeNameClashQuestion(m_project, *pFormula)
                                             : std::nullopt;
    if (clash && ShowNotice(*clash) != EMessageResult::Ok) {
        CopyStoredFields(before, *pFormula);
        return;
    }
    const std::vector<CReferenceChange> references =
        FindRenamedReferences(m_project, *pFormula, before.m_strName);
    if (!references.empty() &&
        ShowNotice(MakeRenameReferencesQuestion(references.size(), before.m_strName,
                                                pFormula->m_strName)) == EMessageResult::Ok) {
        for (const CReferenceChange& reference : references) {
            CFormulaChange change{m_project.IndexOf(reference.pFormula),
                                  CopyFormula(*reference.pFormula), nullptr};
            change.pAfter = CopyFormula(*reference.pFormula);
            change.pAfter->m_strExpression = reference.strExpression;
            changes.push_back(std::move(change));
        }
    }
    // The command makes the change: the formula goes back until it is pushed.
    changes.front().pAfter = CopyFormula(*pFormula);
    CopyStoredFields(before, *pFormula);
    if (!HaveSameStoredFields(before, *changes.front().pAfter) || changes.size() > 1) {
        m_undo.push(new CFormulaEditCommand(*this, "Rename", std::move(changes), nIndex));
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
    if (const std::optional<CBeep> beep = m_project.CheckSwap(nFirst)) {
        m_platform.beeper.Beep(beep->nFrequencyHz, beep->nDurationMs);
        return;
    }
    m_undo.push(new CSwapFormulasCommand(*this, nFirst));
}

void CMainDialog::OnPovString() {
    const CFormula* pFormula = GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strText = EditString(this, "Edit formula's output POV string...",
                                           pFormula->m_strPovString, kPovStringHelp);
    ChangeCurrentFormula("POV string", [&strText](CFormula& f) { f.m_strPovString = strText; });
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
    CommitFormulaText(*path);
}
