/*
 * Converts between dialog units and pixels for a font, and chooses the dialog font.
 * ComputeBaseUnits measures a font into a CBaseUnits, whose methods convert in both directions;
 * FitDialogFont repeats that measurement at falling sizes until the mapped window fits.
 */
#include "ui/framework/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Rounds du * base / divisor to the nearest integer, halves away from zero.
int MulDivRound(int nUnits, int nBase, int nDivisor) {
    // Both sides are doubled so that adding nDivisor adds exactly one half, even for an odd
    // divisor, which must be positive. 7 units at 350 / 208 give (4900 + 208) / 416 = 12.
    const long long num = static_cast<long long>(nUnits) * nBase * 2;
    const long long den = 2LL * nDivisor;
    if (num >= 0) {
        return static_cast<int>((num + nDivisor) / den);
    }
    // Integer division truncates towards zero, so the magnitude is rounded and the sign put back:
    // -1.5 becomes -2.
    return -static_cast<int>((-num + nDivisor) / den);
}

}  // namespace

double CBaseUnits::AverageWidth() const {
    return nLettersWidth > 0 ? nLettersWidth / 52.0 : cx;
}

int CBaseUnits::MapX(int nDialogUnits) const {
    if (nLettersWidth > 0) {
        // Dividing once, by 208, keeps the fraction that cx loses: with a total of 338, 100 units
        // are 163 pixels, where the rounded cx of 7 would give 175.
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

int CBaseUnits::UnitsX(int nPixels) const {
    const double dAverage = AverageWidth();
    return dAverage > 0 ? static_cast<int>(std::lround(nPixels * 4.0 / dAverage)) : 0;
}

int CBaseUnits::UnitsY(int nPixels) const {
    return cy > 0 ? static_cast<int>(std::lround(nPixels * 8.0 / cy)) : 0;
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
    // Qt silently substitutes another font for an unknown family, so the name is looked up first.
    if (!family.isEmpty() && QFontDatabase::families().contains(family)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSize(nPointSize > 0 ? nPointSize : 8);
    return font;
}

QFont FitDialogFont(const QFont& font, QSize units, QSize room) {
    QFont fitted = font;
    double dSize = font.pointSizeF();
    for (;;) {
        fitted.setPointSizeF(dSize);
        const CBaseUnits base = ComputeBaseUnits(fitted);
        const int nWidth = base.MapX(units.width());
        const int nHeight = base.MapY(units.height());
        // The size test ends the loop when nothing fits, because the step below stops exactly at
        // the smallest size. A window that maps to no pixels ends it too, as shrinking cannot help
        // there.
        if ((nWidth <= room.width() && nHeight <= room.height()) ||
            dSize <= kSmallestDialogPointSize || nWidth <= 0 || nHeight <= 0) {
            return fitted;
        }
        // A quarter point at a time: the metrics do not shrink in proportion
        // (hinting, whole pixels), and at most a dozen steps are needed.
        dSize = std::max(kSmallestDialogPointSize, dSize - 0.25);
    }
}
