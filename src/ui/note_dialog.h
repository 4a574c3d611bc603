// The note dialog: a short text under a small caption, closed with "Close".
// The edit-string dialog's "Help" button opens it.
#pragma once

#include <string>

#include "ui/framework/dialog.h"

class CNoteDialog : public CDialog {
    Q_OBJECT
public:
    explicit CNoteDialog(QWidget* pParent = nullptr);

    bool OnInitDialog() override;

    std::string m_strText;  // the text shown
};
