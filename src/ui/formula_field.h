// The helps of the expression field while a formula is written: the part of
// the text where it fails underlined in red, the bracket that matches the
// one at the cursor highlighted, completion of references after '%' and of
// function names at a letter (QCompleter), and a function's line of the
// Functions help page as the tooltip of its name. None of it changes the
// text unless the user chooses a completion.
//
// The marks are text formats of the field's layout, handed to it as an
// input method event without text, so the field keeps its text, cursor,
// selection and undo history.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expr/program.h"
#include "expr/writing_aids.h"

class CRevertOnEscape;
class QCompleter;
class QLineEdit;
class QStringListModel;

class CFormulaField : public QObject {
    Q_OBJECT
public:
    // referenceNames gives, when completion opens after a '%', the names a
    // reference of the formula shown can reach.
    CFormulaField(QLineEdit* pEdit, std::function<std::vector<std::string>()> referenceNames,
                  QObject* pParent);

    // Whether the field holds a formula (not a file name): only then do the
    // helps work.
    void SetActive(bool bActive);
    // Underlines span (byte offsets of the field's text as UTF-8), or takes
    // the mark off. Editing the text takes it off too. bracket, the '(' of a
    // call whose ')' is missing (CFormulaNote::bracket), is underlined with
    // it.
    void MarkFailure(std::optional<CTextSpan> span,
                     std::optional<CTextSpan> bracket = std::nullopt);

    // What is marked now, in characters of the field's text: the failure
    // (a place marks the character before it, or the first one), and the
    // two brackets.
    std::optional<std::pair<int, int>> GetMarkedFailure() const { return m_failure; }
    std::optional<std::pair<int, int>> GetMarkedFailureBracket() const { return m_failureBracket; }
    std::optional<std::pair<int, int>> GetMarkedBrackets() const { return m_brackets; }
    QCompleter* GetCompleter() const { return m_pCompleter; }
    // Escape with typing not yet committed puts the field's text back
    // (CRevertOnEscape); committed gives the text stored for the formula
    // shown. Without it, the text that the field held when it took the focus
    // or when code last set it.
    void SetCommittedText(std::function<std::string()> committed);
    CRevertOnEscape* GetRevertOnEscape() const { return m_pRevert; }
    // The tooltip of the character at position nChar, empty for none.
    QString HintAt(int nChar) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnTextEdited();
    void OnTextChanged();
    void OnCursorMoved();
    // Opens the completion list for the word at the cursor; bTyped: only
    // after a '%' or a letter just typed.
    void OfferCompletion(bool bTyped);
    void InsertCompletion(const QString& strChosen);
    void ApplyFormats();

    QLineEdit* m_pEdit;
    std::function<std::vector<std::string>()> m_referenceNames;
    QCompleter* m_pCompleter;
    QStringListModel* m_pModel;
    CRevertOnEscape* m_pRevert;
    CCompletionPlace::EKind m_completing = CCompletionPlace::EKind::None;
    std::vector<CFunctionSignature> m_functions;
    bool m_bActive = true;
    bool m_bWindowActiveBeforeList = false;
    std::optional<std::pair<int, int>> m_failure;  // first character, count
    std::optional<std::pair<int, int>> m_failureBracket;
    std::optional<std::pair<int, int>> m_brackets;
};
