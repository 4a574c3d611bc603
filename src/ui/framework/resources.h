// The pictures that picture controls show. The framework knows no picture of
// its own: the application hands it a loader that gives the picture for a
// number of its templates.
#pragma once

#include <QPixmap>

// Gives the picture with the given number, or a null pixmap.
using PictureLoader = QPixmap (*)(int nId);

// Installs the application's loader; nullptr removes it.
void SetPictureLoader(PictureLoader pfnLoader);
// The picture with the given number from the installed loader; a null pixmap
// when no loader is installed or the number is unknown.
QPixmap LoadPicture(int nId);
