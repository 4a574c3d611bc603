#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

std::string ScreenshotDirectory() {
    return SERIVOX_SCREENSHOT_DIR;
}

std::string SaveScreenshot(QWidget& window, const std::string& strName) {
    if (!window.isVisible()) {
        window.show();
    }
    QApplication::processEvents();
    const QPixmap pixmap = window.grab();
    if (pixmap.isNull()) {
        return {};
    }
    const QDir dir(QString::fromStdString(ScreenshotDirectory()));
    if (!dir.mkpath(QStringLiteral("."))) {
        return {};
    }
    const QString path = dir.filePath(QString::fromStdString(strName) + QStringLiteral(".png"));
    if (!pixmap.save(path, "PNG")) {
        return {};
    }
    return path.toStdString();
}
