/*
 * Finds each run of characters from U+2400 to U+2421 in a field's text, makes one larger-font
 * format for the run, and hands the formats to the field in an input method event. The sizing
 * object does so once when it is built, and again when the text or the cursor changes.
 */
#include "ui/control_pictures.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTextCharFormat>
#include <algorithm>

namespace {

constexpr char16_t kFirstPicture = 0x2400;
constexpr char16_t kLastPicture = 0x2421;

bool IsControlPicture(QChar c) {
    return c.unicode() >= kFirstPicture && c.unicode() <= kLastPicture;
}

}  // namespace

QList<QInputMethodEvent::Attribute> ControlPictureFormats(const QString& text, const QFont& font,
                                                          int nCursor) {
    QList<QInputMethodEvent::Attribute> attributes;
    const qreal nScale = kControlPictureScale;
    QFont larger = font;
    // A font whose size was set in pixels reports a point size of -1, so its pixel size is scaled
    // instead: 13 pixels become qRound(19.5) = 20.
    if (font.pointSizeF() > 0) {
        larger.setPointSizeF(font.pointSizeF() * nScale);
    } else {
        larger.setPixelSize(std::max(1, qRound(font.pixelSize() * nScale)));
    }
    QTextCharFormat format;
    format.setFont(larger);
    for (qsizetype i = 0; i < text.size();) {
        if (!IsControlPicture(text[i])) {
            ++i;
            continue;
        }
        qsizetype nEnd = i;
        while (nEnd < text.size() && IsControlPicture(text[nEnd])) {
            ++nEnd;
        }
        // The run is half open, from i up to but not including nEnd. With the cursor at 5,
        // pictures at 2 and 3 give start -3 and length 2.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                   static_cast<int>(i) - nCursor,
                                                   static_cast<int>(nEnd - i), format);
        // The character at i passed the test, so nEnd is past i and the loop moves on.
        i = nEnd;
    }
    return attributes;
}

CControlPictureSizing::CControlPictureSizing(QLineEdit* pEdit, QObject* pParent)
    : QObject(pParent), m_pEdit(pEdit) {
    // The field sets its formats aside once its text has changed, after the
    // signal: they are given again after it.
    connect(m_pEdit, &QLineEdit::textChanged, this, &CControlPictureSizing::Apply,
            Qt::QueuedConnection);
    connect(m_pEdit, &QLineEdit::cursorPositionChanged, this, &CControlPictureSizing::Apply);
    Apply();
}

// The formats' places count from the cursor, so they follow it.
void CControlPictureSizing::Apply() {
    QInputMethodEvent event(QString(), ControlPictureFormats(m_pEdit->text(), m_pEdit->font(),
                                                             m_pEdit->cursorPosition()));
    QCoreApplication::sendEvent(m_pEdit, &event);
}
