#include "ui/resources/pictures.h"

#include "ui/framework/resources.h"
#include "ui/resources/resource.h"

// The pictures live in a static library, whose resource initialiser the
// linker would drop; registering it here keeps it. (Q_INIT_RESOURCE declares
// the initialiser where it is used, so this is not in an unnamed namespace.)
static void InitResources() {
    static const bool bDone = [] {
        Q_INIT_RESOURCE(serivox);
        return true;
    }();
    (void)bDone;
}

QPixmap LoadApplicationPicture(int nId) {
    InitResources();
    if (nId == IDB_SPLASH) {
        return QPixmap(QStringLiteral(":/res/splash133.png"));
    }
    if (nId == IDI_MAIN) {
        return QPixmap(QStringLiteral(":/res/icon128.png"));
    }
    return QPixmap();
}

QIcon LoadApplicationIcon() {
    const QPixmap pixmap = LoadApplicationPicture(IDI_MAIN);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

void InstallApplicationResources() {
    SetPictureLoader(&LoadApplicationPicture);
}
