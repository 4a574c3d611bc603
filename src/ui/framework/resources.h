// Pictures compiled into the program as Qt resources.
#pragma once

#include <QIcon>
#include <QPixmap>

// The bitmap or icon with the given resource number (IDB_SPLASH, IDI_MAIN);
// a null pixmap for an unknown number.
QPixmap LoadBitmapResource(int nId);
QIcon LoadIconResource(int nId);
