// The program's pictures, compiled in as Qt resources: the icon and the
// splash bitmap, by their resource numbers.
#pragma once

#include <QIcon>
#include <QPixmap>

// The bitmap or icon picture with the given number (IDB_SPLASH, IDI_MAIN); a
// null pixmap for an unknown number.
QPixmap LoadApplicationPicture(int nId);
// The window icon, icon group IDI_MAIN.
QIcon LoadApplicationIcon();
// Hands the pictures to the dialog framework, so that picture controls of
// the templates show them. Called once before the first dialog is built.
void InstallApplicationResources();
