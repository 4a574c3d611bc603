#include "ui/framework/resources.h"

#include "res/resource.h"

// The pictures live in a static library, whose resource initialiser the
// linker would drop; registering it here keeps it.
static void InitResources() {
    static const bool bDone = [] {
        Q_INIT_RESOURCE(serivox);
        return true;
    }();
    (void)bDone;
}

QPixmap LoadBitmapResource(int nId) {
    InitResources();
    if (nId == IDB_SPLASH) {
        return QPixmap(QStringLiteral(":/res/splash133.png"));
    }
    if (nId == IDI_MAIN) {
        return QPixmap(QStringLiteral(":/res/icon128.png"));
    }
    return QPixmap();
}

QIcon LoadIconResource(int nId) {
    const QPixmap pixmap = LoadBitmapResource(nId);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
