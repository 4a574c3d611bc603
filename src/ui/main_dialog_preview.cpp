// The Preview button and what the Preview window is shown. The window
// evaluates copies of the project on its own thread; the main window hands it
// a copy with the text still being typed, and tells it of every change of
// the document and of the typing.
#include <QLineEdit>
#include <vector>

#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

void CMainDialog::RegisterPreviewHandlers() {
    OnClicked(IDC_PREVIEW, &CMainDialog::OnPreview);
}

void CMainDialog::OnPreview() {
    if (!m_pPreview) {
        m_pPreview = new CPreviewWindow(
            m_platform.profile, m_platform.fileDialogs, m_document,
            [this] { return MakePreviewRequest(); }, this);
        ConnectPreviewUpdates();
        // A box of the preview changes the current formula as the formula
        // panel's row does: the text being typed is committed first, and
        // the field's own typing is no longer what Undo takes back.
        connect(m_pPreview, &CPreviewWindow::AboutToChangeFormula, this,
                [this] { CommitFocusedEdit(); });
        connect(m_pPreview, &CPreviewWindow::FormulaChangedHere, this,
                [this] { ForgetFocusedFieldHistory(); });
        // The check of the formula shown waits for the preview's plot.
        connect(m_pPreview, &CPreviewWindow::Updated, this, [this] {
            if (m_bCheckAfterPreview) {
                StartFormulaCheck();
            }
        });
        // Not over the formula field, which the preview follows as it is
        // typed, its note, the range and Generate: the window moves aside
        // when it must.
        std::vector<QRect> keepInView;
        for (int nId :
             {IDC_EXPRESSION, IDC_FORMULA_NOTE, IDC_RANGE_LABEL, IDC_RANGE_HELP, IDC_GENERATE}) {
            const QWidget* pControl = GetDlgItem(nId);
            keepInView.emplace_back(pControl->mapToGlobal(QPoint(0, 0)), pControl->size());
        }
        // The range row as one rectangle, from its label to its Help.
        keepInView[2] = keepInView[2].united(keepInView[3]);
        keepInView.erase(keepInView.begin() + 3);
        m_pPreview->PlaceForOpening(*this, keepInView);
        m_pPreview->UpdateNow();
    }
    m_pPreview->show();
    m_pPreview->raise();
    m_pPreview->activateWindow();
}

CPreviewRequest CMainDialog::MakePreviewRequest() const {
    // With the text being typed, not yet committed.
    return {ProjectAsShown(), SettingsAsShown(), m_document.GetPath(),
            m_document.GetCurrentIndex()};
}

// What the preview shows changes with the document, with the current
// formula, and with the text typed into a field the preview reads.
void CMainDialog::ConnectPreviewUpdates() {
    const auto update = [this] {
        if (m_pPreview) {
            m_pPreview->ScheduleUpdate();
        }
    };
    connect(&m_document, &CProjectDocument::FormulaChanged, m_pPreview, update);
    connect(&m_document, &CProjectDocument::ListChanged, m_pPreview, update);
    connect(&m_document, &CProjectDocument::CurrentChanged, m_pPreview, update);
    connect(&m_document, &CProjectDocument::SettingsChanged, m_pPreview, update);
    connect(&m_document, &CProjectDocument::ProjectReplaced, m_pPreview, update);
    for (int nId : {IDC_EXPRESSION, IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        connect(GetEdit(nId), &QLineEdit::textChanged, m_pPreview, update);
    }
}
