#include "ui/edit_string_dialog.h"

#include <QLineEdit>

#include "model/text.h"
#include "ui/control_pictures.h"
#include "ui/field_revert.h"
#include "ui/framework/qt_bytes.h"
#include "ui/note_dialog.h"
#include "ui/resources/templates.h"

CEditStringDialog::CEditStringDialog(QWidget* pParent)
    : CDialog(GetDialogTemplate(IDD_EDIT_STRING), pParent) {
    OnClicked(IDC_STRING_HELP, &CEditStringDialog::OnStringHelp);
}

// The text field has the focus, with its text selected, so that typing
// replaces the text and the arrow keys start editing it. Escape after typing
// puts the caller's text back; a second one cancels.
bool CEditStringDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_EDIT_STRING, m_strValue);
    SetWindowText(m_strCaption);
    QLineEdit* pEdit = GetEdit(IDC_EDIT_STRING);
    m_strShownValue = pEdit->text();
    if (m_pRevert == nullptr) {
        m_pRevert = new CRevertOnEscape(
            pEdit, [this] { return m_strShownValue; }, this);
        new CControlPictureSizing(pEdit, this);
    }
    pEdit->setFocus(Qt::OtherFocusReason);
    pEdit->selectAll();
    return false;  // the focus is set
}

// OK or Enter: the edited text without the white space around it. A text
// left as it was shown goes back as the caller gave it, byte for byte: the
// symbols that stand for characters which cannot be shown as they are do
// not all lead back to those characters.
void CEditStringDialog::OnOK() {
    if (GetEdit(IDC_EDIT_STRING)->text() != m_strShownValue) {
        m_strValue = TrimWhiteSpace(GetDlgItemText(IDC_EDIT_STRING));
    }
    CDialog::OnOK();
}

// The note opens over this dialog, which stays open with whatever was typed.
void CEditStringDialog::OnStringHelp() {
    CNoteDialog note;
    note.m_strText = m_strHelp;
    note.DoModal();
}
