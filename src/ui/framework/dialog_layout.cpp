// CDialog: the size of the window, its font fitted to the screen, where the
// controls lie at that size, and where a modal dialog opens.
#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/framework/dialog.h"
#include "ui/framework/window_frame.h"

QRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    return m_baseUnits.MapRect(x, y, cx, cy);
}

QSize CDialog::TemplateSize() const {
    return {m_baseUnits.MapX(m_template.cx), m_baseUnits.MapY(m_template.cy)};
}

int CDialog::ScaleToFont(int nPixels) const {
    const double dTemplate =
        ComputeBaseUnits(MakeDialogFont(m_template.strFontName, m_template.nPointSize))
            .AverageWidth();
    const double dShown = m_baseUnits.AverageWidth();
    if (dTemplate <= 0 || dShown >= dTemplate) {
        return nPixels;
    }
    return static_cast<int>(std::lround(nPixels * dShown / dTemplate));
}

void CDialog::ApplyFont(const QFont& font) {
    // The size in units of the font before, kept in units of the new one.
    const bool bHadFont = m_baseUnits.cy > 0;
    const QSize units = bHadFont ? GetSizeInDialogUnits() : QSize(m_template.cx, m_template.cy);
    setFont(font);
    m_baseUnits = ComputeBaseUnits(this->font());
    const QSize smallest = TemplateSize();
    setMinimumSize(smallest);
    setMaximumSize(m_template.GrowsAcross() ? QWIDGETSIZE_MAX : smallest.width(),
                   m_template.GrowsDown() ? QWIDGETSIZE_MAX : smallest.height());
    SetSizeInDialogUnits(units);
}

QSize CDialog::GetSizeInDialogUnits() const {
    return {m_baseUnits.UnitsX(width()), m_baseUnits.UnitsY(height())};
}

void CDialog::SetSizeInDialogUnits(QSize units) {
    // At most the template's units give the template's pixels exactly.
    QSize size(m_baseUnits.MapX(std::max(units.width(), m_template.cx)),
               m_baseUnits.MapY(std::max(units.height(), m_template.cy)));
    const QScreen* pScreen = screen();
    if (pScreen != nullptr) {
        size = size.boundedTo(ClientRoom(pScreen));
    }
    resize(size.expandedTo(minimumSize()).boundedTo(maximumSize()));
    // A hidden window gets its resize event only when it shows; the controls
    // are placed now, so that they can be looked at before.
    LayoutControls();
}

void CDialog::FitToScreen(const QScreen* pScreen) {
    if (pScreen == nullptr) {
        return;
    }
    const QFont fitted =
        FitDialogFont(m_largestFont, QSize(m_template.cx, m_template.cy), ClientRoom(pScreen));
    if (fitted != font()) {
        ApplyFont(fitted);
        return;
    }
    if (const QSize room = ClientRoom(pScreen);
        width() > room.width() || height() > room.height()) {
        resize(size().boundedTo(room).expandedTo(minimumSize()));
    }
    LayoutControls();
}

QMargins CDialog::FrameMargins() const {
    if (m_template.nStyle & DS_FRAMELESS) {
        return {};
    }
    if (const std::optional<QMargins> frame = MeasuredFrame(*this)) {
        return *frame;
    }
    // No frame yet: a title bar and thin borders, as most window managers
    // draw them.
    const int nTitle = std::max(24, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return {4, nTitle + 4, 4, 4};
}

QSize CDialog::ClientRoom(const QScreen* pScreen) const {
    const QMargins frame = FrameMargins();
    const QSize area = pScreen->availableGeometry().size();
    return {std::max(0, area.width() - frame.left() - frame.right()),
            std::max(0, area.height() - frame.top() - frame.bottom())};
}

void CDialog::resizeEvent(QResizeEvent* pEvent) {
    QDialog::resizeEvent(pEvent);
    LayoutControls();
}

void CDialog::LayoutControls() {
    const QSize extra = (size() - TemplateSize()).expandedTo(QSize(0, 0));
    const auto share = [](int nExtra, int nPercent) { return nExtra * nPercent / 100; };
    for (const CControlTemplate& ctl : m_template.controls) {
        QWidget* pWidget = GetDlgItem(ctl.nId);
        const QRect rect = MapDialogRect(ctl.x, ctl.y, ctl.cx, ctl.cy);
        const CGrowth& growth = ctl.growth;
        const int nLeft = rect.left() + share(extra.width(), growth.nLeft);
        const int nTop = rect.top() + share(extra.height(), growth.nTop);
        const int nRight = rect.left() + rect.width() + share(extra.width(), growth.nRight);
        int nBottom = rect.top() + rect.height() + share(extra.height(), growth.nBottom);
        if (ctl.kind == EControlKind::DropDownList) {
            // The template height includes the opened list; the closed box
            // is as high as the style makes it, but no higher than the font's
            // height and 8 pixels of frame, so that it stays clear of a
            // control that the template puts 14 units below its top (with a
            // small font, 8 pixels of frame can be more than that).
            nBottom = nTop + std::min({pWidget->sizeHint().height(),
                                       pWidget->fontMetrics().height() + 8, m_baseUnits.MapY(14)});
        }
        pWidget->setGeometry(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    }
}

void CDialog::PlaceForModal() {
    if (!m_bOwnerGiven && (m_template.nStyle & DS_CENTER) == 0) {
        QWidget* pOwner = QApplication::activeModalWidget();
        if (!pOwner || pOwner == this) {
            pOwner = s_pMainWindow != this ? s_pMainWindow : nullptr;
        }
        if (pOwner && pOwner != parentWidget()) {
            setParent(pOwner, windowFlags());
        }
    }
    QWidget* pOwner = (m_template.nStyle & DS_CENTER) ? nullptr : parentWidget();
    QScreen* pScreen = pOwner ? pOwner->screen() : QGuiApplication::primaryScreen();
    const QRect area = pScreen ? pScreen->availableGeometry() : QRect(0, 0, width(), height());
    const QRect over = pOwner ? pOwner->window()->frameGeometry() : area;
    // The window with its frame is centred. The frame is known once the
    // native window exists, and on some window systems only once it shows;
    // until then an estimate stands in for it.
    winId();
    FitToScreen(pScreen);
    const QMargins margins = FrameMargins();
    const QSize frame = size().grownBy(margins);
    QPoint topLeft = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // Keep the window on the screen.
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    move(topLeft);
}
