/*
 * Builds the splash from its template and turns a left-button release into an IDOK end before
 * CDialog handles the event.
 */
#include "ui/splash_dialog.h"

#include <QMouseEvent>

#include "ui/resources/templates.h"

CSplashDialog::CSplashDialog(QWidget* pParent) : CDialog(GetDialogTemplate(IDD_SPLASH), pParent) {}

bool CSplashDialog::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        EndDialog(IDOK);
    }
    return CDialog::event(pEvent);
}
