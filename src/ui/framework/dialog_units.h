// Dialog units and the dialog font.
//
// A dialog's layout is given in dialog units of its font. The base width is
// the average width of the 52 letters A-Z and a-z, the base height the font's
// height (QFontMetrics::height()). A horizontal unit is a quarter of the base
// width and a vertical unit an eighth of the base height. The average is kept
// exact, as the letters' total width over 52, so that a font whose average
// lies between two whole pixels is not squeezed or stretched. Each coordinate
// and each size is converted on its own in integer arithmetic, rounded to the
// nearest pixel with halves away from zero:
//     x px = x * total / (52 * 4)      y px = y * height / 8
// The layout thus follows the metrics of whichever font is installed.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <string_view>

struct CBaseUnits {
    int cx = 0;  // base width in whole pixels: the average, rounded
    int cy = 0;  // base height in pixels
    // Total width of the 52 letters; 0 means 52 * cx (an exact average).
    int nLettersWidth = 0;

    // The average letter width, unrounded.
    double AverageWidth() const;

    int MapX(int nDialogUnits) const;
    int MapY(int nDialogUnits) const;
    QRect MapRect(int x, int y, int cx, int cy) const;
    // Pixels back to dialog units, rounded to the nearest unit.
    int UnitsX(int nPixels) const;
    int UnitsY(int nPixels) const;
};

CBaseUnits ComputeBaseUnits(const QFont& font);

// The dialog font: the family named by a template when it is installed,
// "Liberation Sans" in place of "MS Sans Serif", otherwise the system's sans
// serif; at the template's point size.
QFont MakeDialogFont(std::string_view strFontName, int nPointSize);

// A dialog font is never made smaller than this to fit a screen: below it
// the text could no longer be read.
constexpr double kSmallestDialogPointSize = 5.0;

// The font at the largest point size, in steps of a quarter point and no
// larger than font's own, at which a window of the given size in dialog units
// fits room pixels; kSmallestDialogPointSize when none does.
QFont FitDialogFont(const QFont& font, QSize units, QSize room);
