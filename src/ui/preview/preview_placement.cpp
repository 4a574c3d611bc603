#include "ui/preview/preview_placement.h"

#include <algorithm>
#include <array>

namespace {

// Between the owner and the window beside it.
constexpr int kGap = 4;

// The coordinate that puts a span of nLength starting at nStart within
// [nLow, nHigh], its start first when it does not fit.
int ClampSpan(int nStart, int nLength, int nLow, int nHigh) {
    return std::max(nLow, std::min(nStart, nHigh + 1 - nLength));
}

bool Holds(const QRect& area, const QRect& rect) {
    return area.contains(rect);
}

}  // namespace

QRect BringInside(const QRect& window, QSize smallest, const QRect& area) {
    const QSize size = window.size().boundedTo(area.size()).expandedTo(smallest);
    return {ClampSpan(window.left(), size.width(), area.left(), area.right()),
            ClampSpan(window.top(), size.height(), area.top(), area.bottom()), size.width(),
            size.height()};
}

QRect PlaceBesideOwner(QSize wanted, QSize smallest, const QRect& owner, int nKeepInViewBottom,
                       const QRect& area) {
    const QSize size = wanted.boundedTo(area.size()).expandedTo(smallest);
    // Aligned with the owner's top or left edge, as far as the area allows.
    const auto alignedTop = [&](int nHeight) {
        return ClampSpan(owner.top(), nHeight, area.top(), area.bottom());
    };
    const auto alignedLeft = [&](int nWidth) {
        return ClampSpan(owner.left(), nWidth, area.left(), area.right());
    };
    const int nRight = owner.right() + 1 + kGap;
    const int nBelow = owner.bottom() + 1 + kGap;
    const std::array<QRect, 4> whole = {
        QRect(nRight, alignedTop(size.height()), size.width(), size.height()),
        QRect(alignedLeft(size.width()), nBelow, size.width(), size.height()),
        QRect(owner.left() - kGap - size.width(), alignedTop(size.height()), size.width(),
              size.height()),
        QRect(alignedLeft(size.width()), owner.top() - kGap - size.height(), size.width(),
              size.height()),
    };
    for (const QRect& rect : whole) {
        if (Holds(area, rect)) {
            return rect;
        }
    }

    // The gaps around the owner, each with the window made to fit it.
    const int nRoomRight = area.right() + 1 - nRight;
    const int nRoomBelow = area.bottom() + 1 - nBelow;
    const int nRoomLeft = owner.left() - kGap - area.left();
    const int nRoomAbove = owner.top() - kGap - area.top();
    const std::array<QRect, 4> smaller = {
        QRect(nRight, alignedTop(size.height()), std::min(size.width(), nRoomRight), size.height()),
        QRect(alignedLeft(size.width()), nBelow, size.width(), std::min(size.height(), nRoomBelow)),
        QRect(owner.left() - kGap - std::min(size.width(), nRoomLeft), alignedTop(size.height()),
              std::min(size.width(), nRoomLeft), size.height()),
        QRect(alignedLeft(size.width()), owner.top() - kGap - std::min(size.height(), nRoomAbove),
              size.width(), std::min(size.height(), nRoomAbove)),
    };
    for (const QRect& rect : smaller) {
        if (rect.width() >= smallest.width() && rect.height() >= smallest.height() &&
            Holds(area, rect)) {
            return rect;
        }
    }

    // Over the owner, below what must stay in view.
    const int nTop = nKeepInViewBottom + 1 + kGap;
    const int nHeight =
        std::max(smallest.height(), std::min(size.height(), area.bottom() + 1 - nTop));
    return BringInside(QRect(alignedLeft(size.width()), nTop, size.width(), nHeight), smallest,
                       area);
}
