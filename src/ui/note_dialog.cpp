#include "ui/note_dialog.h"

#include "ui/resources/templates.h"

CNoteDialog::CNoteDialog(QWidget* pParent) : CDialog(GetDialogTemplate(IDD_NOTE), pParent) {}

// "Close" is the default button numbered IDOK: the framework's OK handling
// closes the note.
bool CNoteDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_HELP_TEXT, m_strText);
    return true;
}
