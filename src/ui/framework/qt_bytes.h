// Between the model's byte strings and Qt's text: bytes are shown as UTF-8.
//
// Text that a window shows of a project (names, texts, paths, messages that
// quote them) goes through ShownText, so that it shows what it holds: each
// character that would act on the text around it, or hide itself, is a
// visible symbol in its place, without a change to the stored bytes. C0
// controls and DEL are their control pictures (a carriage return is ␍, an
// escape ␛, DEL ␡); the characters that set, reverse or isolate the
// direction of the text are ⇆; C1 controls, the line and paragraph
// separators, and bytes that are no UTF-8 are the replacement character �.
// Each character is still one, so that places in the text are where they
// were.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

inline QString BytesToQString(std::string_view str) {
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

inline std::string QStringToBytes(const QString& str) {
    const QByteArray bytes = str.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Whether the text is one line (a field, a tab, a row, a caption), where a
// line feed or a tab is shown as a symbol too, or several (a message, a
// field of several lines), where they are its layout, as is a carriage
// return right before a line feed.
enum class EShownLines { One, Several };

// The bytes as a window shows them (above).
QString ShownText(std::string_view bytes, EShownLines lines = EShownLines::One);
// The bytes of a text shown so that the user may have edited it: the
// control pictures are the control characters again.
std::string BytesOfShownText(const QString& shown);
