// The frame that the window system draws around a top-level window.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <optional>

// The frame around window's client area, once the window system has given
// the window one; none before, while the frame and the client area are still
// the same rectangle.
inline std::optional<QMargins> MeasuredFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frame == client) {
        return std::nullopt;
    }
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}
