// The help dialog: seven tabbed pages of fixed text, opened at the page that
// its opener sets. It has no buttons; the close box or Escape close it.
#pragma once

#include "ui/framework/dialog.h"

class CHelpDialog : public CDialog {
    Q_OBJECT
public:
    explicit CHelpDialog(QWidget* pParent = nullptr);

    bool OnInitDialog() override;

    void OnSelchangeTab();
    // Shows page m_nPage: left-aligned for pages 0 to 5, centred for the
    // About page; an index outside 0 to 6 shows an empty text and leaves the
    // alignment as it was.
    void ShowPage();

    int m_nPage = 0;  // index of the page shown (0 to 6)
};
