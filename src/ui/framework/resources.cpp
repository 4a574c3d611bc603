/*
 * Keeps one process-wide loader function, which LoadPicture calls anew for each request.
 */
#include "ui/framework/resources.h"

namespace {

PictureLoader g_pfnLoader = nullptr;

}  // namespace

void SetPictureLoader(PictureLoader pfnLoader) {
    g_pfnLoader = pfnLoader;
}

QPixmap LoadPicture(int nId) {
    return g_pfnLoader != nullptr ? g_pfnLoader(nId) : QPixmap();
}
