// The edit-string dialog: one line of text under a caller-given caption, with
// a "Help" button that shows the caller's note. The caller sets the three
// strings, runs DoModal and reads m_strValue whichever way it was closed:
// after OK it holds the edited text trimmed (or, when the text was left as
// shown, the caller's text unchanged), otherwise the caller's text.
#pragma once

#include <QString>
#include <string>

#include "ui/framework/dialog.h"

class CRevertOnEscape;

class CEditStringDialog : public CDialog {
    Q_OBJECT
public:
    explicit CEditStringDialog(QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnStringHelp();

    std::string m_strHelp;     // the text of the note that "Help" opens
    std::string m_strCaption;  // the window caption
    std::string m_strValue;    // the text edited

private:
    QString m_strShownValue;  // m_strValue as the field showed it at the start
    CRevertOnEscape* m_pRevert = nullptr;
};
