/*
 * Keeps profile strings in QSettings and returns them byte for byte. WriteProfileString stores
 * valid UTF-8 as text and other bytes as a QByteArray, and GetProfileString uses the stored type
 * to undo the right conversion. Both build the key with KeyOf, so they agree on where a value
 * lies.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "ui/framework/qt_bytes.h"
#include "ui/platform/qt_platform.h"

namespace {

// QSettings takes the slash as its group separator, so section "Main" and key "Dir" give the entry
// Dir in the group Main.
QString KeyOf(const std::string& strSection, const std::string& strKey) {
    return BytesToQString(strSection) + QLatin1Char('/') + BytesToQString(strKey);
}

}  // namespace

CQtProfile::CQtProfile()
    : m_pSettings(std::make_unique<QSettings>(QString::fromLatin1(kProfileCompany),
                                              BytesToQString(ApplicationName()))) {}

CQtProfile::~CQtProfile() = default;

std::string CQtProfile::ApplicationName() {
    // completeBaseName cuts only the last extension: "tool.v2.exe" gives "tool.v2".
    const QByteArray name =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUtf8();
    return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

std::string CQtProfile::GetProfileString(const std::string& strSection, const std::string& strKey,
                                         const std::string& strDefault) const {
    const QVariant value = m_pSettings->value(KeyOf(strSection, strKey));
    // Invalid means that the key is absent. A stored empty string is valid and comes back empty,
    // not as the default.
    if (!value.isValid()) {
        return strDefault;
    }
    // Values that are not UTF-8 (a directory name in another encoding) are
    // stored as bytes; see WriteProfileString.
    const QByteArray bytes =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void CQtProfile::WriteProfileString(const std::string& strSection, const std::string& strKey,
                                    const std::string& strValue) {
    const QByteArray bytes(strValue.data(), static_cast<qsizetype>(strValue.size()));
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts a replacement character for bytes it cannot decode, so the round trip changes
    // them: a lone 0xFF would come back as three bytes.
    if (text.toUtf8() == bytes) {
        m_pSettings->setValue(KeyOf(strSection, strKey), text);
    } else {
        m_pSettings->setValue(KeyOf(strSection, strKey), bytes);
    }
    // Writes the change out now instead of leaving it to QSettings' own later moment.
    m_pSettings->sync();
}
