// The splash picture: frameless, opened centred over the main window once the
// main window is filled and shown. It ends when the left mouse button is
// released over it, or with Enter, Space or Escape; while it is open the main
// window takes no input.
#pragma once

#include "ui/framework/dialog.h"

class CSplashDialog : public CDialog {
    Q_OBJECT
public:
    explicit CSplashDialog(QWidget* pParent = nullptr);

protected:
    // Every event of the splash window passes here; the release of the left
    // button ends the dialog, and then the event takes its usual course; Space
    // ends it as Enter does.
    bool event(QEvent* pEvent) override;
};
