#include "ui/field_revert.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

CRevertOnEscape::CRevertOnEscape(QWidget* pField, std::function<QString()> committed,
                                 QObject* pParent)
    : QObject(pParent), m_pField(pField), m_committed(std::move(committed)) {
    m_pField->installEventFilter(this);
}

CRevertOnEscape::CRevertOnEscape(QLineEdit* pEdit, std::function<QString()> committed,
                                 QObject* pParent)
    : CRevertOnEscape(static_cast<QWidget*>(pEdit), std::move(committed), pParent) {
    m_pLine = pEdit;
    m_strCommitted = pEdit->text();
    // Text that code sets is no typing: setText leaves the field unmodified.
    connect(pEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_pLine->isModified()) {
            m_strCommitted = text;
        }
    });
}

CRevertOnEscape::CRevertOnEscape(QPlainTextEdit* pEdit, std::function<QString()> committed,
                                 QObject* pParent)
    : CRevertOnEscape(static_cast<QWidget*>(pEdit), std::move(committed), pParent) {
    m_pPlain = pEdit;
    m_strCommitted = pEdit->toPlainText();
    connect(pEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_pPlain->document()->isModified()) {
            m_strCommitted = m_pPlain->toPlainText();
        }
    });
}

QString CRevertOnEscape::GetCommitted() const {
    return m_committed ? m_committed() : m_strCommitted;
}

void CRevertOnEscape::SetCommitted(const QString& text) {
    m_strCommitted = text;
}

bool CRevertOnEscape::HasUncommittedTyping() const {
    return Text() != GetCommitted();
}

QString CRevertOnEscape::Text() const {
    return m_pLine != nullptr ? m_pLine->text() : m_pPlain->toPlainText();
}

// As one step of the field's own undo, so that Ctrl+Z brings the typing
// back; the cursor ends after the text.
void CRevertOnEscape::Revert() {
    const QString committed = GetCommitted();
    m_bReverting = true;
    if (m_pLine != nullptr) {
        m_pLine->selectAll();
        m_pLine->insert(committed);
    } else {
        QTextCursor cursor = m_pPlain->textCursor();
        cursor.select(QTextCursor::Document);
        cursor.insertText(committed);
        m_pPlain->setTextCursor(cursor);
    }
    m_bReverting = false;
    emit Reverted();
}

bool CRevertOnEscape::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched != m_pField) {
        return QObject::eventFilter(pWatched, pEvent);
    }
    switch (pEvent->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Taking the focus, and losing it (which commits the text), set
            // what Escape goes back to; a list or menu that opens over the
            // field does neither.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                m_strCommitted = Text();
            }
            break;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (!pKey->matches(QKeySequence::Cancel) || !HasUncommittedTyping()) {
                break;
            }
            // Claimed before any shortcut of the window sees it, then taken.
            pKey->accept();
            if (pEvent->type() == QEvent::KeyPress) {
                Revert();
            }
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
