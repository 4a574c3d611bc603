// The Preview button and what the Preview window is shown. The window
// evaluates copies of the project on its own thread; the main window hands it
// a copy with the text still being typed, and tells it of every edit.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

void CMainDialog::RegisterPreviewHandlers() {
    OnClicked(IDC_PREVIEW, &CMainDialog::OnPreview);
}

void CMainDialog::OnPreview() {
    if (!m_pPreview) {
        m_pPreview = new CPreviewWindow(
            m_platform.profile, m_platform.fileDialogs, [this] { return MakePreviewRequest(); },
            this);
        ConnectPreviewUpdates();
        // The check of the formula shown waits for the preview's plot.
        connect(m_pPreview, &CPreviewWindow::Updated, this, [this] {
            if (m_bCheckAfterPreview) {
                StartFormulaCheck();
            }
        });
        // Not over the formula field, which the preview follows as it is
        // typed.
        const QWidget* pField = GetDlgItem(IDC_EXPRESSION);
        m_pPreview->PlaceForOpening(*this,
                                    QRect(pField->mapToGlobal(QPoint(0, 0)), pField->size()));
        m_pPreview->UpdateNow();
    }
    m_pPreview->show();
    m_pPreview->raise();
    m_pPreview->activateWindow();
}

CPreviewRequest CMainDialog::MakePreviewRequest() const {
    // With the text being typed, not yet committed.
    return {ProjectAsShown(), ReadSettingsFromControls(), m_strProjectPath};
}

// Connected after the framework's own connections, so each update is asked
// for once the control's handler has changed the project. Texts and the
// format count as they change, also when code sets them (Load, Use Size, a
// tab change).
void CMainDialog::ConnectPreviewUpdates() {
    const auto update = [this] {
        if (m_pPreview) {
            m_pPreview->ScheduleUpdate();
        }
    };
    for (const CControlTemplate& ctl : GetTemplate().controls) {
        QWidget* pWidget = GetDlgItem(ctl.nId);
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            connect(pEdit, &QLineEdit::textChanged, m_pPreview, update);
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            connect(pButton, &QAbstractButton::clicked, m_pPreview, update);
        } else if (auto* pList = qobject_cast<QComboBox*>(pWidget)) {
            // The format decides which checks the preview's run makes.
            connect(pList, &QComboBox::currentIndexChanged, m_pPreview, update);
        }
    }
    connect(GetTabStrip(IDC_FORMULA_TABS), &CTabStrip::SelChangedByUser, m_pPreview, update);
    connect(GetReportList(IDC_FORMULA_LIST), &CReportList::Clicked, m_pPreview, update);
}
