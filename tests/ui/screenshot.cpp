/*
 * Grabs widgets into pixmaps and passes each finished picture to one helper that creates the
 * directory and writes the PNG, so both public savers report failure the same way, with an empty
 * string.
 */
#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

std::string ScreenshotDirectory() {
    return SERIVOX_SCREENSHOT_DIR;
}

namespace {

std::string SavePixmap(const QPixmap& pixmap, const std::string& strName) {
    if (pixmap.isNull()) {
        return {};
    }
    const QDir dir(QString::fromStdString(ScreenshotDirectory()));
    // Creates the directory itself with its missing parents; one that already exists counts as
    // success.
    if (!dir.mkpath(QStringLiteral("."))) {
        return {};
    }
    const QString path = dir.filePath(QString::fromStdString(strName) + QStringLiteral(".png"));
    if (!pixmap.save(path, "PNG")) {
        return {};
    }
    return path.toStdString();
}

}  // namespace

std::string SaveScreenshot(QWidget& window, const std::string& strName) {
    if (!window.isVisible()) {
        window.show();
    }
    // Handles pending show and layout events first, so that the grab has the window's current
    // state.
    QApplication::processEvents();
    return SavePixmap(window.grab(), strName);
}

std::string SaveScreenshotWithPopup(QWidget& window, QWidget& popup, const std::string& strName) {
    QApplication::processEvents();
    QPixmap pixmap = window.grab();
    // Wide and high enough for a popup that reaches beyond the window.
    const QPoint at = window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0)));
    const QSize size(std::max(pixmap.width(), at.x() + popup.width()),
                     std::max(pixmap.height(), at.y() + popup.height()));
    QPixmap canvas(size * pixmap.devicePixelRatio());
    // With the window's ratio set, the painter works in logical coordinates, the unit the popup's
    // offset is in.
    canvas.setDevicePixelRatio(pixmap.devicePixelRatio());
    canvas.fill(Qt::darkGray);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, pixmap);
    painter.drawPixmap(at, popup.grab());
    painter.end();
    return SavePixmap(canvas, strName);
}
