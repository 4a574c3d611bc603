// Renders a window to a PNG file under the build tree, for people to look
// at: <build>/screenshots/<name>.png.
#pragma once

#include <string>

class QWidget;

// Shows the window if it is hidden, renders it with QWidget::grab and writes
// the file. Returns the file's path, or an empty string when nothing could
// be rendered or written.
std::string SaveScreenshot(QWidget& window, const std::string& strName);

// The same with a popup window (a menu, a completion list) drawn over the
// window where it stands on the screen.
std::string SaveScreenshotWithPopup(QWidget& window, QWidget& popup, const std::string& strName);

// The directory the screenshots go to.
std::string ScreenshotDirectory();
