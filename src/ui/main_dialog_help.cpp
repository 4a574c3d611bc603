// The four help buttons: each opens the help dialog at its page.
#include <string>

#include "ui/help_dialog.h"
#include "ui/main_dialog.h"
#include "ui/resources/help_pages.h"
#include "ui/resources/resource.h"

namespace {

void ShowHelpPage(QWidget* pOwner, int nPage) {
    CHelpDialog dlg(pOwner);
    dlg.m_nPage = nPage;
    dlg.DoModal();
}

}  // namespace

void CMainDialog::RegisterHelpHandlers() {
    OnClicked(IDC_FORMULA_HELP, &CMainDialog::OnFormulaHelp);
    OnClicked(IDC_RANGE_HELP, &CMainDialog::OnRangeHelp);
    OnClicked(IDC_FORMAT_HELP, &CMainDialog::OnFormatHelp);
    OnClicked(IDC_ABOUT, &CMainDialog::OnAbout);
}

// A file input has its own page; an expression, or no current formula, the
// page on formulae.
void CMainDialog::OnFormulaHelp() {
    const CFormula* pFormula = GetCurrentFormula();
    const bool bFile = pFormula != nullptr && !pFormula->m_bIsFormula;
    ShowHelpPage(this, bFile ? kHelpPageFiles : kHelpPageFormulae);
}

void CMainDialog::OnRangeHelp() {
    ShowHelpPage(this, kHelpPageRanges);
}

void CMainDialog::OnFormatHelp() {
    ShowHelpPage(this, kHelpPageOutputFormat);
}

void CMainDialog::OnAbout() {
    ShowHelpPage(this, kHelpPageAbout);
}
