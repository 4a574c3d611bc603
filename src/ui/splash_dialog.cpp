/*
 * Builds the splash window from its dialog template and closes it with IDOK on a left button
 * release or a Space press, tested before the base class handles the event.
 */
#include "ui/splash_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/resources/templates.h"

CSplashDialog::CSplashDialog(QWidget* pParent) : CDialog(GetDialogTemplate(IDD_SPLASH), pParent) {}

bool CSplashDialog::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        EndDialog(IDOK);
    }
    // Space ends it as Enter does, as it would press a default button.
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Space with Shift, Ctrl or Alt held fails this test and goes on to CDialog::event.
        if (pKey->key() == Qt::Key_Space && pKey->modifiers() == Qt::NoModifier) {
            EndDialog(IDOK);
            return true;
        }
    }
    return CDialog::event(pEvent);
}
