// The Preview window's size and place: saved in the profile, brought inside
// the screen, and at the first opening beside or below the main window.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>

#include "ui/framework/window_frame.h"
#include "ui/preview/preview_placement.h"
#include "ui/preview/preview_window.h"

namespace {

constexpr const char* kProfileSection = "Preview";
constexpr const char* kGeometryKey = "Geometry";

// The frame around a shown window's client area, or an estimate of it.
QMargins FrameOf(const QWidget& window) {
    // Where no frame can be measured, 4 pixels at the sides and bottom and 28 at the top stand in,
    // so the callers always have margins to add and take off.
    return MeasuredFrame(window).value_or(QMargins(4, 28, 4, 4));
}

}  // namespace

void CPreviewWindow::closeEvent(QCloseEvent* pEvent) {
    SaveGeometry();
    QWidget::closeEvent(pEvent);
}

void CPreviewWindow::SaveGeometry() {
    // The geometry is binary and can hold zero bytes; Base64 makes it plain text that a profile
    // string can carry.
    const QByteArray geometry = saveGeometry().toBase64();
    m_profile.WriteProfileString(kProfileSection, kGeometryKey, geometry.toStdString());
}

void CPreviewWindow::RestoreGeometry() {
    // Set first, so that this size stands when nothing is saved or the saved bytes are refused.
    resize(kDefaultSize);
    const std::string strGeometry = m_profile.GetProfileString(kProfileSection, kGeometryKey, "");
    if (!strGeometry.empty()) {
        // True only when Qt accepts the decoded bytes. PlaceForOpening chooses by this flag
        // between the saved place and one beside the owner, so the geometry must be restored
        // before the window is placed.
        m_bGeometrySaved =
            restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(strGeometry)));
    }
}

void CPreviewWindow::KeepInsideScreen() {
    const QRect frame = frameGeometry();
    const QScreen* pScreen = screen();
    if (pScreen == nullptr || pScreen->availableGeometry().contains(frame)) {
        return;
    }
    const QMargins margins = FrameOf(*this);
    const QRect area = pScreen->availableGeometry();
    // The smallest height is asked for at the width the frame will end up with, because wrapped
    // content grows taller as it narrows: a frame 2000 wide on an area 1920 wide is measured at
    // 1920.
    const QRect inside =
        BringInside(frame, SmallestFrameAt(std::min(frame.width(), area.width()), margins), area);
    // resize() takes the client area and move() the corner of the frame, so the margins come off
    // the size but not off the position.
    resize(inside.size().shrunkBy(margins).expandedTo(minimumSize()));
    move(inside.topLeft());
}

void CPreviewWindow::PlaceForOpening(QWidget& owner, const std::vector<QRect>& keepInView) {
    // Frames: the window's own once it has one, else the owner's.
    const QMargins margins = isVisible() ? FrameOf(*this) : FrameOf(owner);
    QRect frame = geometry().marginsAdded(margins);
    // No screen holds the centre of the saved frame when, for example, its monitor is gone; the
    // owner's screen then takes over and BringInside pulls the frame onto it.
    QScreen* pScreen = m_bGeometrySaved ? QGuiApplication::screenAt(frame.center()) : nullptr;
    if (pScreen == nullptr) {
        pScreen = owner.screen();
    }
    const QRect area = pScreen->availableGeometry();
    const QSize smallest = SmallestFrameAt(std::min(frame.width(), area.width()), margins);
    if (m_bGeometrySaved) {
        frame = BringInside(frame, smallest, area);
    } else {
        // The owner moves aside when no gap beside it holds the window.
        const CPreviewPlacement placement =
            PlacePreviewMakingRoom(frame.size(), smallest, owner.frameGeometry(), keepInView, area);
        if (placement.owner.topLeft() != owner.frameGeometry().topLeft()) {
            owner.move(placement.owner.topLeft());
        }
        frame = placement.preview;
    }
    resize(frame.size().shrunkBy(margins).expandedTo(minimumSize()));
    move(frame.topLeft());
}

QSize CPreviewWindow::SmallestFrameAt(int nFrameWidth, const QMargins& margins) const {
    QSize smallest = minimumSizeHint().expandedTo(minimumSize());
    const QLayout* pLayout = layout();
    if (pLayout != nullptr && pLayout->hasHeightForWidth()) {
        // The layout is asked at client width: a frame 408 wide with side margins of 4 and 4 gives
        // 400, or the minimum width if that is larger.
        const int nWidth =
            std::max(smallest.width(), nFrameWidth - margins.left() - margins.right());
        smallest.setHeight(std::max(smallest.height(), pLayout->minimumHeightForWidth(nWidth)));
    }
    return smallest.grownBy(margins);
}
