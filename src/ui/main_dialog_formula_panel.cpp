// The formula panel's handlers: every change the user makes there is one
// command on the document, which the tabs, the list and the panel follow.
#include "ui/main_dialog.h"

#include <string>
#include <vector>

#include "expr/references.h"
#include "model/project_copy.h"
#include "ui/document/commands.h"
#include "ui/edit_string_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_panel.h"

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
// Reached with the arrow keys, "(New)" adds nothing until Enter or Space.
void CMainDialog::OnSelChangeFormulaTab() {
    CTabStrip* pTabs = GetTabStrip(IDC_FORMULA_TABS);
    const int nIndex = pTabs->GetCurSel();
    SelectFormulaIndex(nIndex);
    const bool bNew = nIndex == m_document.GetCount();
    pTabs->SetAwaitingConfirmation(bNew && pTabs->IsChangingByKey());
    if (bNew && !pTabs->IsChangingByKey()) {
        m_document.Push(new CAddFormulaCommand(m_document));
    }
}

void CMainDialog::OnListClick() {
    const int nRow = GetReportList(IDC_FORMULA_LIST)->GetSelectedItem();
    if (nRow >= 0) {
        SelectFormulaIndex(nRow);
    }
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
}

void CMainDialog::OnTypeFilename() {
    ChangeCurrentFormula("Type", [](CFormula& f) { f.m_bIsFormula = false; });
}

// The row's "Yes"/"No" and the counter follow the formula.
void CMainDialog::OnInclude() {
    const bool bIncluded = IsDlgButtonChecked(IDC_INCLUDE);
    ChangeCurrentFormula("Inclusion", [bIncluded](CFormula& f) { f.m_bIncluded = bIncluded; });
}

// A formula that others refer to is removed only when the user agrees: their
// references would then fail, or read another formula of that name.
void CMainDialog::OnRemove() {
    const int nIndex = m_document.GetCurrentIndex();
    const CProject& project = m_document.GetProject();
    if (const std::optional<CNotice> refusal = project.CheckRemoval(nIndex)) {
        ShowNotice(*refusal);
        return;
    }
    const CFormula& formula = *project.GetFormula(nIndex);
    if (const std::size_t nReferring = CountReferringFormulae(project, formula);
        nReferring != 0 && ShowNotice(MakeRemoveReferencesQuestion(
                               nReferring, formula.m_strName)) != EMessageResult::Ok) {
        return;
    }
    m_document.Push(new CRemoveFormulaCommand(m_document, nIndex));
}

// A cancelled dialog hands back the old name, which still goes through the
// sanitising of RenameFormula. A name that another formula has, or an empty
// one, is kept only when the user agrees. Later formulae that referred to the
// old name are changed to the new one when the user agrees. The rename and
// those changes are one command; the questions are asked of a scratch copy
// of the project, so the document changes only when the command is pushed.
void CMainDialog::OnRename() {
    const int nIndex = m_document.GetCurrentIndex();
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strCaption =
        "Rename this formula...  (ID# " + std::to_string(static_cast<int>(pFormula->m_nId)) + ")";
    CProject scratch = CopyProject(m_document.GetProject());
    CFormula& renamed = *scratch.GetFormula(nIndex);
    const std::string strOldName = renamed.m_strName;
    // Cancel in the question about a taken name goes back to the dialog
    // with the name typed.
    std::string strShown = strOldName;
    for (;;) {
        CEditStringDialog dlg(this);
        dlg.m_strCaption = strCaption;
        dlg.m_strValue = strShown;
        dlg.m_strHelp = kRenameHelp;
        const bool bOk = dlg.DoModal() == IDOK;
        // OK on the name as it was keeps its bytes: nothing to rename.
        if (bOk && dlg.m_strValue == strOldName) {
            m_formulaModel.Reset();
            m_pFormulaPanel->Show();
            return;
        }
        // Cancel renames to the old name, sanitised, whatever the dialog
        // showed.
        const std::string strValue = bOk ? dlg.m_strValue : strOldName;
        renamed.m_strName = strOldName;
        if (const auto notice = scratch.RenameFormula(renamed, strValue)) {
            ShowNotice(*notice);
        }
        const std::optional<CNotice> clash = renamed.m_strName != strOldName
                                                 ? MakeNameClashQuestion(scratch, renamed)
                                                 : std::nullopt;
        if (!clash || ShowNotice(*clash) == EMessageResult::Ok) {
            break;
        }
        if (!bOk) {
            return;
        }
        strShown = strValue;
    }
    std::vector<CFormulaChange> changes;
    changes.push_back({nIndex, CopyFormula(*pFormula), CopyFormula(renamed)});
    const std::vector<CReferenceChange> references =
        FindRenamedReferences(scratch, renamed, strOldName);
    if (!references.empty() &&
        ShowNotice(MakeRenameReferencesQuestion(references.size(), strOldName,
                                                renamed.m_strName)) == EMessageResult::Ok) {
        for (const CReferenceChange& reference : references) {
            CFormulaChange change{scratch.IndexOf(reference.pFormula),
                                  CopyFormula(*reference.pFormula), nullptr};
            change.pAfter = CopyFormula(*reference.pFormula);
            change.pAfter->m_strExpression = reference.strExpression;
            changes.push_back(std::move(change));
        }
    }
    if (!HaveSameStoredFields(*changes.front().pBefore, *changes.front().pAfter) ||
        changes.size() > 1) {
        m_document.Push(new CFormulaEditCommand(m_document, "Rename", std::move(changes), nIndex));
        return;
    }
    // Nothing changed: the tabs and the panel show the formula again, as
    // after every rename.
    m_formulaModel.Reset();
    m_pFormulaPanel->Show();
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
    if (const std::optional<CBeep> beep = m_document.GetProject().CheckSwap(nFirst)) {
        m_platform.beeper.Beep(beep->nFrequencyHz, beep->nDurationMs);
        return;
    }
    m_document.Push(new CSwapFormulasCommand(m_document, nFirst));
}

void CMainDialog::OnPovString() {
    const CFormula* pFormula = m_document.GetCurrentFormula();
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
