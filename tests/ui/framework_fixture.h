// A dialog of any template with every control's events logged, for the
// framework tests.
#pragma once

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "ui/framework/dialog.h"
#include "ui/resources/templates.h"

class CRecordingDialog : public CDialog {
public:
    explicit CRecordingDialog(int nTemplate, QWidget* pParent = nullptr)
        : CDialog(GetDialogTemplate(nTemplate), pParent) {
        for (const CControlTemplate& ctl : GetTemplate().controls) {
            const std::string id = std::to_string(ctl.nId);
            Bind(ENotify::Clicked, ctl.nId, [this, id] { log.push_back("click " + id); });
            Bind(ENotify::KillFocus, ctl.nId, [this, id] { log.push_back("kill " + id); });
            Bind(ENotify::SelChange, ctl.nId, [this, id] { log.push_back("sel " + id); });
        }
    }
    std::vector<std::string> log;
};

// Shows the window and waits until it is the active window, so that focus
// changes behave as on a desktop.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The number of the control that has the focus, or 0.
inline int FocusedId(const CDialog& dialog) {
    const QWidget* pFocus = QApplication::focusWidget();
    for (const CControlTemplate& ctl : dialog.GetTemplate().controls) {
        if (dialog.GetDlgItem(ctl.nId) == pFocus) {
            return ctl.nId;
        }
    }
    return 0;
}
