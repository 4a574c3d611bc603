#include "ui/formula_field.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextCharFormat>
#include <QToolTip>

#include "ui/control_pictures.h"
#include "ui/field_revert.h"
#include "ui/framework/qt_bytes.h"
#include "ui/resources/help_pages.h"

namespace {

// Soft enough that the text stays readable on it.
const QColor kBracketBackground(255, 224, 130);
const QColor kFailureUnderline(220, 0, 0);

// Positions between the field's text and its bytes as the core reads them:
// a control character is one byte of the formula, shown as its picture.
int CharIndexOf(const std::string& bytes, std::size_t nByte) {
    return static_cast<int>(ShownText(std::string_view(bytes).substr(0, nByte)).size());
}

std::size_t ByteIndexOf(const QString& text, int nChar) {
    return BytesOfShownText(text.left(nChar)).size();
}

}  // namespace

CFormulaField::CFormulaField(QLineEdit* pEdit,
                             std::function<std::vector<std::string>()> referenceNames,
                             QObject* pParent)
    : QObject(pParent),
      m_pEdit(pEdit),
      m_referenceNames(std::move(referenceNames)),
      m_pCompleter(new QCompleter(this)),
      m_pModel(new QStringListModel(this)),
      m_functions(ListFunctionSignatures()) {
    // Set on the field without becoming its own completer, which would
    // complete the whole text: the word at the cursor is replaced here.
    m_pCompleter->setWidget(m_pEdit);
    m_pCompleter->setModel(m_pModel);
    m_pCompleter->setCompletionMode(QCompleter::PopupCompletion);
    m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_pCompleter->setFilterMode(Qt::MatchStartsWith);
    m_pCompleter->setModelSorting(QCompleter::UnsortedModel);
    m_pCompleter->popup()->setFont(m_pEdit->font());
    connect(m_pCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &CFormulaField::InsertCompletion);
    connect(m_pEdit, &QLineEdit::textEdited, this, &CFormulaField::OnTextEdited);
    connect(m_pEdit, &QLineEdit::textChanged, this, &CFormulaField::OnTextChanged);
    connect(m_pEdit, &QLineEdit::cursorPositionChanged, this, &CFormulaField::OnCursorMoved);
    m_pEdit->installEventFilter(this);
    m_pCompleter->popup()->installEventFilter(this);
    // Its filter comes after this one's, and so sees each event first.
    m_pRevert = new CRevertOnEscape(m_pEdit, {}, this);
    connect(m_pRevert, &CRevertOnEscape::Reverted, this, [this] { m_pCompleter->popup()->hide(); });
}

void CFormulaField::SetCommittedText(std::function<std::string()> committed) {
    if (!committed) {
        m_pRevert->SetCommittedSource({});
        return;
    }
    m_pRevert->SetCommittedSource(
        [committed = std::move(committed)] { return ShownText(committed()); });
}

void CFormulaField::SetActive(bool bActive) {
    m_bActive = bActive;
    if (!bActive) {
        m_pCompleter->popup()->hide();
        m_failure.reset();
        m_failureBracket.reset();
    }
    OnCursorMoved();
}

void CFormulaField::MarkFailure(std::optional<CTextSpan> span, std::optional<CTextSpan> bracket) {
    m_failure.reset();
    m_failureBracket.reset();
    if (span && m_bActive) {
        const std::string bytes = BytesOfShownText(m_pEdit->text());
        if (bracket && bracket->nLength > 0 && bracket->nBegin + bracket->nLength <= bytes.size()) {
            const int nBracket = CharIndexOf(bytes, bracket->nBegin);
            m_failureBracket = std::pair(
                nBracket, CharIndexOf(bytes, bracket->nBegin + bracket->nLength) - nBracket);
        }
        int nBegin = CharIndexOf(bytes, span->nBegin);
        int nLength = CharIndexOf(bytes, span->nBegin + span->nLength) - nBegin;
        // A place is shown on the character before it, or on the first.
        if (nLength == 0 && !m_pEdit->text().isEmpty()) {
            nBegin = nBegin > 0 ? nBegin - 1 : 0;
            nLength = 1;
        }
        if (nLength > 0) {
            m_failure = std::pair(nBegin, nLength);
        }
    }
    ApplyFormats();
}

QString CFormulaField::HintAt(int nChar) const {
    if (!m_bActive || nChar < 0) {
        return {};
    }
    const QString text = m_pEdit->text();
    const std::string bytes = BytesOfShownText(text);
    const std::optional<CTextSpan> name = FindCallNameAt(bytes, ByteIndexOf(text, nChar));
    if (!name) {
        return {};
    }
    const std::string_view line = GetFunctionHelpLine(bytes.substr(name->nBegin, name->nLength));
    if (line.empty()) {
        return {};
    }
    // "sin\t\tSine, ..." as "sin  -  Sine, ...".
    QString hint = BytesToQString(line);
    const qsizetype nTab = hint.indexOf(QLatin1Char('\t'));
    if (nTab >= 0) {
        qsizetype nAfter = nTab;
        while (nAfter < hint.size() && hint[nAfter] == QLatin1Char('\t')) {
            ++nAfter;
        }
        hint = hint.left(nTab) + QStringLiteral("  -  ") + hint.mid(nAfter);
    }
    return hint;
}

bool CFormulaField::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pCompleter->popup()) {
        // The list is a window of its own. Where closing it hands the
        // activation elsewhere, the field's window gets it back, so that the
        // field keeps the focus and its text is committed as usual.
        if (pEvent->type() == QEvent::Show) {
            m_bWindowActiveBeforeList = m_pEdit->window()->isActiveWindow();
        } else if (pEvent->type() == QEvent::Hide && m_bWindowActiveBeforeList) {
            m_pEdit->window()->activateWindow();
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
    if (pWatched != m_pEdit || !m_bActive) {
        return QObject::eventFilter(pWatched, pEvent);
    }
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        // The character under the mouse: the one after the nearest cursor
        // position, or the one before it at the end of a name.
        const int nAt = m_pEdit->cursorPositionAt(pHelp->pos());
        QString hint = HintAt(nAt);
        if (hint.isEmpty()) {
            hint = HintAt(nAt - 1);
        }
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(pHelp->globalPos(), hint, m_pEdit);
        }
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Space && pKey->modifiers() == Qt::ControlModifier) {
            OfferCompletion(false);
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CFormulaField::OnTextEdited() {
    // Putting the text back is no typing that completion follows.
    if (m_bActive && !m_pRevert->IsReverting()) {
        OfferCompletion(true);
    }
}

// The marked part belonged to the text as it was.
void CFormulaField::OnTextChanged() {
    m_failure.reset();
    m_failureBracket.reset();
    OnCursorMoved();
    // The field sets its formats aside once the change is done, after this
    // signal: they are given again after it.
    QMetaObject::invokeMethod(this, &CFormulaField::ApplyFormats, Qt::QueuedConnection);
}

void CFormulaField::OnCursorMoved() {
    m_brackets.reset();
    if (m_bActive) {
        // The bracket after the cursor, or else the one before it.
        const QString text = m_pEdit->text();
        const std::string bytes = BytesOfShownText(text);
        const int nCursor = m_pEdit->cursorPosition();
        for (const int nAt : {nCursor, nCursor - 1}) {
            if (nAt < 0) {
                continue;
            }
            const std::size_t nByte = ByteIndexOf(text, nAt);
            if (const std::optional<std::size_t> nMatch = FindMatchingBracket(bytes, nByte)) {
                m_brackets = std::pair(nAt, CharIndexOf(bytes, *nMatch));
                break;
            }
        }
    }
    ApplyFormats();
}

void CFormulaField::OfferCompletion(bool bTyped) {
    const QString text = m_pEdit->text();
    const int nCursor = m_pEdit->cursorPosition();
    const std::string bytes = BytesOfShownText(text);
    const CCompletionPlace place = FindCompletionPlace(bytes, ByteIndexOf(text, nCursor));
    // Typing '%' or a letter opens the list; typing on in the word keeps it.
    const QChar typed = nCursor > 0 ? text[nCursor - 1] : QChar();
    const bool bWordChar = typed.isLetterOrNumber() || typed == QLatin1Char('_');
    const bool bTrigger = !bTyped || typed == QLatin1Char('%') || typed.isLetter() ||
                          (m_pCompleter->popup()->isVisible() && bWordChar);
    if (place.kind == CCompletionPlace::EKind::None || !bTrigger ||
        (bTyped && place.kind == CCompletionPlace::EKind::Function && place.nBegin == place.nEnd)) {
        m_pCompleter->popup()->hide();
        return;
    }
    QStringList items;
    if (place.kind == CCompletionPlace::EKind::Reference) {
        for (const std::string& strName : m_referenceNames()) {
            items << QString::fromStdString(strName);
        }
    } else {
        for (const CFunctionSignature& function : m_functions) {
            items << QString::fromStdString(function.strText);
        }
    }
    m_completing = place.kind;
    m_pModel->setStringList(items);
    const int nBegin = CharIndexOf(bytes, place.nBegin);
    m_pCompleter->setCompletionPrefix(text.mid(nBegin, nCursor - nBegin));
    if (m_pCompleter->completionCount() == 0) {
        m_pCompleter->popup()->hide();
        return;
    }
    m_pCompleter->popup()->setCurrentIndex(m_pCompleter->completionModel()->index(0, 0));
    QRect rect = m_pEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    rect.setWidth(m_pCompleter->popup()->sizeHintForColumn(0) +
                  m_pCompleter->popup()->verticalScrollBar()->sizeHint().width() + 8);
    m_pCompleter->complete(rect);
}

// The word at the cursor becomes the chosen name; a function gets its
// brackets with the cursor between them, unless a '(' follows already.
void CFormulaField::InsertCompletion(const QString& strChosen) {
    const QString text = m_pEdit->text();
    const std::string bytes = BytesOfShownText(text);
    const CCompletionPlace place =
        FindCompletionPlace(bytes, ByteIndexOf(text, m_pEdit->cursorPosition()));
    if (place.kind != m_completing) {
        return;
    }
    QString strInsert = strChosen;
    bool bBrackets = false;
    if (place.kind == CCompletionPlace::EKind::Function) {
        for (const CFunctionSignature& function : m_functions) {
            if (QString::fromStdString(function.strText) == strChosen) {
                strInsert = QString::fromStdString(function.strName);
            }
        }
        bBrackets = place.nEnd == bytes.size() || bytes[place.nEnd] != '(';
    }
    const int nBegin = CharIndexOf(bytes, place.nBegin);
    const int nEnd = CharIndexOf(bytes, place.nEnd);
    // As typing would: one step of the field's own undo, and textEdited.
    m_pEdit->setSelection(nBegin, nEnd - nBegin);
    m_pEdit->insert(bBrackets ? strInsert + QStringLiteral("()") : strInsert);
    if (bBrackets) {
        m_pEdit->setCursorPosition(nBegin + static_cast<int>(strInsert.size()) + 1);
    }
    m_pCompleter->popup()->hide();
}

void CFormulaField::ApplyFormats() {
    const int nCursor = m_pEdit->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes =
        ControlPictureFormats(m_pEdit->text(), m_pEdit->font(), nCursor);
    QTextCharFormat failureFormat;
    failureFormat.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    failureFormat.setUnderlineColor(kFailureUnderline);
    for (const auto& marked : {m_failure, m_failureBracket}) {
        if (marked) {
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                       marked->first - nCursor, marked->second,
                                                       failureFormat);
        }
    }
    if (m_brackets) {
        QTextCharFormat format;
        format.setBackground(kBracketBackground);
        for (const int nAt : {m_brackets->first, m_brackets->second}) {
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, nAt - nCursor,
                                                       1, format);
        }
    }
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(m_pEdit, &event);
}
