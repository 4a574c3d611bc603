/*
 * Fills the tab strip with the page captions and shows the text of the selected page. Start-up and
 * tab changes both go through m_nPage and then ShowPage, so a page set before OnInitDialog is the
 * first shown.
 */
#include "ui/help_dialog.h"

#include <string>

#include "ui/resources/help_pages.h"
#include "ui/resources/templates.h"

CHelpDialog::CHelpDialog(QWidget* pParent) : CDialog(GetDialogTemplate(IDD_HELP), pParent) {
    OnSelChange(IDC_HELP_TABS, &CHelpDialog::OnSelchangeTab);
}

bool CHelpDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CTabStrip* pTabs = GetTabStrip(IDC_HELP_TABS);
    // Tabs go in by page number, so OnSelchangeTab can use the tab index as the page.
    for (int nPage = 0; nPage < kHelpPageCount; ++nPage) {
        pTabs->InsertItem(nPage, std::string(GetHelpPageCaption(nPage)));
    }
    pTabs->SetCurSel(m_nPage);
    ShowPage();
    return true;
}

void CHelpDialog::OnSelchangeTab() {
    m_nPage = GetTabStrip(IDC_HELP_TABS)->GetCurSel();
    ShowPage();
}

void CHelpDialog::ShowPage() {
    if (m_nPage >= 0 && m_nPage < kHelpPageAbout) {
        SetStaticAlignment(IDC_HELP_TEXT, Qt::AlignLeft);
    } else if (m_nPage == kHelpPageAbout) {
        SetStaticAlignment(IDC_HELP_TEXT, Qt::AlignHCenter);
    }
    SetDlgItemText(IDC_HELP_TEXT, std::string(GetHelpPageText(m_nPage)));
}
