#include "ui/framework/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace {

// Rounds du * base / divisor to the nearest integer, halves away from zero.
int MulDivRound(int nUnits, int nBase, int nDivisor) {
    const long long num = static_cast<long long>(nUnits) * nBase * 2;
    const long long den = 2LL * nDivisor;
    if (num >= 0) {
        return static_cast<int>((num + nDivisor) / den);
    }
    return -static_cast<int>((-num + nDivisor) / den);
}

}  // namespace

double CBaseUnits::AverageWidth() const {
    return nLettersWidth > 0 ? nLettersWidth / 52.0 : cx;
}

int CBaseUnits::MapX(int nDialogUnits) const {
    if (nLettersWidth > 0) {
        return MulDivRound(nDialogUnits, nLettersWidth, 52 * 4);
    }
    return MulDivRound(nDialogUnits, cx, 4);
}

int CBaseUnits::MapY(int nDialogUnits) const {
    return MulDivRound(nDialogUnits, cy, 8);
}

QRect CBaseUnits::MapRect(int x, int y, int nWidth, int nHeight) const {
    return QRect(MapX(x), MapY(y), MapX(nWidth), MapY(nHeight));
}

CBaseUnits ComputeBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int nTotal = metrics.horizontalAdvance(letters);
    CBaseUnits units;
    units.cx = (nTotal + 26) / 52;  // the average, rounded
    units.cy = metrics.height();
    units.nLettersWidth = nTotal;
    return units;
}

QFont MakeDialogFont(std::string_view strFontName, int nPointSize) {
    QString family =
        QString::fromUtf8(strFontName.data(), static_cast<qsizetype>(strFontName.size()));
    if (family == QLatin1String("MS Sans Serif")) {
        family = QStringLiteral("Liberation Sans");
    }
    QFont font;
    if (!family.isEmpty() && QFontDatabase::families().contains(family)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSize(nPointSize > 0 ? nPointSize : 8);
    return font;
}
