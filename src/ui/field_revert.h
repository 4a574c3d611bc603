// Escape in a text field with typing not yet committed puts the field back
// as it was and goes no further: it neither closes the window nor answers
// a question there. Only an Escape in a field that holds what was committed
// reaches the window. A completion list or a menu over the field takes its
// own Escape, which closes it alone.
//
// What "committed" means is the caller's: a function that gives the text
// the field stands for (a formula's expression, a range text), or, without
// one, the text the field held when it took the focus or when code last
// set it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

class CRevertOnEscape : public QObject {
    Q_OBJECT
public:
    CRevertOnEscape(QLineEdit* pEdit, std::function<QString()> committed, QObject* pParent);
    CRevertOnEscape(QPlainTextEdit* pEdit, std::function<QString()> committed, QObject* pParent);

    // The text that Escape puts back.
    QString GetCommitted() const;
    // Sets the text that Escape puts back, when no function gives it.
    void SetCommitted(const QString& text);
    // Sets the function that gives it (none: the text the field held).
    void SetCommittedSource(std::function<QString()> committed) {
        m_committed = std::move(committed);
    }
    // Whether the field's text differs from it.
    bool HasUncommittedTyping() const;
    // True while Escape puts the text back, for a listener to the field's
    // edits that must not take it for typing.
    bool IsReverting() const { return m_bReverting; }

signals:
    // After Escape has put the text back.
    void Reverted();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CRevertOnEscape(QWidget* pField, std::function<QString()> committed, QObject* pParent);
    QString Text() const;
    void Revert();

    QWidget* m_pField;
    QLineEdit* m_pLine = nullptr;
    QPlainTextEdit* m_pPlain = nullptr;
    std::function<QString()> m_committed;
    QString m_strCommitted;
    bool m_bReverting = false;
};
