// Dialog units and the dialog font.
//
// A dialog's layout is given in dialog units of its font. The base width is
// the average width of the 52 letters A-Z and a-z, rounded to the nearest
// pixel; the base height is the font's height (QFontMetrics::height()). A
// horizontal unit is a quarter of the base width and a vertical unit an
// eighth of the base height. Each coordinate and each size is converted on
// its own, rounded to the nearest pixel with halves away from zero:
//     px = (du * base * 2 + divisor) / (2 * divisor)   for du >= 0
// with divisor 4 horizontally and 8 vertically, so the layout follows the
// metrics of whichever font is installed.
#pragma once

#include <QFont>
#include <QRect>
#include <string_view>

struct CBaseUnits {
    int cx = 0;  // base width in pixels
    int cy = 0;  // base height in pixels

    int MapX(int nDialogUnits) const;
    int MapY(int nDialogUnits) const;
    QRect MapRect(int x, int y, int cx, int cy) const;
};

CBaseUnits ComputeBaseUnits(const QFont& font);

// The dialog font: the family named by a template when it is installed,
// "Liberation Sans" in place of "MS Sans Serif", otherwise the system's sans
// serif; at the template's point size.
QFont MakeDialogFont(std::string_view strFontName, int nPointSize);
