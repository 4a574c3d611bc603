// Between the model's byte strings and Qt's text: bytes are shown as UTF-8.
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
