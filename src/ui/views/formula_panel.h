// The formula panel of the main window: the expression field, the data
// size, byte order and type buttons, the row of how values are written as
// integers (CIntegerRow, which binds its own controls), POV string, Browse,
// Use Size, Remove, Rename, Include and the comments. It shows the document's current formula
// and follows the document's signals; what the user does there reaches the
// document through the window's handlers as commands.
#pragma once

#include <QObject>
#include <string>

class CDialog;
class CFormula;
class CIntegerRow;
class IBeeper;
class CProject;
class CProjectDocument;

class CFormulaPanel : public QObject {
    Q_OBJECT
public:
    // beeper sounds what the panel refuses.
    CFormulaPanel(CDialog& window, CProjectDocument& document, IBeeper& beeper);

    // Shows the current formula (nothing changes on the "(New)" tab) with
    // the panel's enabling rules.
    void Show();
    // While a run holds the window the panel takes no input; unlocking
    // applies its enabling rules again.
    void SetLocked(bool bLocked);
    bool IsLocked() const { return m_bLocked; }

    // Whether a focused text field of the panel holds text that leaving it
    // would commit, and that text put into a copy of the project.
    bool HasUncommittedTyping() const;
    void ApplyTyping(CProject& project) const;
    // The same into a copy of the current formula.
    void ApplyTyping(CFormula& formula) const;

    // The enabling rules: whether control nId is enabled for pFormula (none
    // on the "(New)" tab) under output format nFormat. Controls the rules do
    // not govern are always enabled; the integer row has its own rule
    // (CIntegerRow::IsEnabledFor).
    static bool IsEnabledFor(int nId, const CFormula* pFormula, int nFormat);

signals:
    // The panel shows pFormula now; the helps of the expression field follow.
    void FormulaShown(const CFormula* pFormula);

private:
    void ApplyEnablement(const CFormula* pFormula);
    // The focused field of the panel that holds typed text, or 0.
    int TypingFieldId() const;

    CDialog& m_window;
    CProjectDocument& m_document;
    CIntegerRow* m_pIntegerRow;
    bool m_bLocked = false;
};
