#include "ui/preview/preview_placement.h"

#include <algorithm>
#include <array>
#include <optional>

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

namespace {

// The first place of a window of size wanted beside owner where it fits
// whole in area: to its right, below it, to its left or above it; else,
// made smaller (no smaller than smallest), in the first of those gaps that
// holds it; none when no gap does.
std::optional<QRect> PlaceInAGap(QSize wanted, QSize smallest, const QRect& owner,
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
    return std::nullopt;
}

// Where the owner may go to make room: where it stands, then at each edge
// and each corner of the area, the nearest first (the edges before the
// corners at the same distance).
std::vector<QRect> OwnerMoves(const QRect& owner, const QRect& area) {
    const int nLeft = area.left();
    const int nRight = std::max(area.left(), area.right() + 1 - owner.width());
    const int nTop = area.top();
    const int nBottom = std::max(area.top(), area.bottom() + 1 - owner.height());
    const int nX = ClampSpan(owner.left(), owner.width(), area.left(), area.right());
    const int nY = ClampSpan(owner.top(), owner.height(), area.top(), area.bottom());
    const std::array<QPoint, 8> corners = {
        QPoint(nLeft, nY),   QPoint(nX, nTop),     QPoint(nRight, nY),     QPoint(nX, nBottom),
        QPoint(nLeft, nTop), QPoint(nRight, nTop), QPoint(nLeft, nBottom), QPoint(nRight, nBottom),
    };
    std::vector<QRect> moves{owner};
    for (const QPoint& at : corners) {
        const QRect moved(at, owner.size());
        if (std::find(moves.begin(), moves.end(), moved) == moves.end()) {
            moves.push_back(moved);
        }
    }
    std::stable_sort(moves.begin() + 1, moves.end(), [&owner](const QRect& a, const QRect& b) {
        return (a.topLeft() - owner.topLeft()).manhattanLength() <
               (b.topLeft() - owner.topLeft()).manhattanLength();
    });
    return moves;
}

// A window of size wanted, no smaller than smallest, in the part of area
// to the right of kept, below it, to its left or above it (the first that
// holds it), at the far edge of that part, so that it covers as little of
// the owner as it can.
std::optional<QRect> PlaceBesideKept(QSize wanted, QSize smallest, const QRect& owner,
                                     const QRect& kept, const QRect& area) {
    const QSize size = wanted.boundedTo(area.size());
    const int nRoomRight = area.right() - kept.right() - kGap;
    const int nRoomBelow = area.bottom() - kept.bottom() - kGap;
    const int nRoomLeft = kept.left() - kGap - area.left();
    const int nRoomAbove = kept.top() - kGap - area.top();
    const int nTop = ClampSpan(owner.top(), size.height(), area.top(), area.bottom());
    const int nLeft = ClampSpan(owner.left(), size.width(), area.left(), area.right());
    const auto wide = [&](int nRoom) {
        return QSize(std::min(size.width(), nRoom), size.height());
    };
    const auto tall = [&](int nRoom) {
        return QSize(size.width(), std::min(size.height(), nRoom));
    };
    const std::array<QRect, 4> parts = {
        QRect(QPoint(area.right() + 1 - wide(nRoomRight).width(), nTop), wide(nRoomRight)),
        QRect(QPoint(nLeft, area.bottom() + 1 - tall(nRoomBelow).height()), tall(nRoomBelow)),
        QRect(QPoint(area.left(), nTop), wide(nRoomLeft)),
        QRect(QPoint(nLeft, area.top()), tall(nRoomAbove)),
    };
    for (const QRect& rect : parts) {
        if (rect.width() >= smallest.width() && rect.height() >= smallest.height() &&
            Holds(area, rect) && !rect.intersects(kept)) {
            return rect;
        }
    }
    return std::nullopt;
}

}  // namespace

QRect PlaceBesideOwner(QSize wanted, QSize smallest, const QRect& owner, int nKeepInViewBottom,
                       const QRect& area) {
    if (const std::optional<QRect> placed = PlaceInAGap(wanted, smallest, owner, area)) {
        return *placed;
    }
    // Over the owner, below what must stay in view.
    const QSize size = wanted.boundedTo(area.size()).expandedTo(smallest);
    const int nTop = nKeepInViewBottom + 1 + kGap;
    const int nHeight =
        std::max(smallest.height(), std::min(size.height(), area.bottom() + 1 - nTop));
    return BringInside(QRect(ClampSpan(owner.left(), size.width(), area.left(), area.right()), nTop,
                             size.width(), nHeight),
                       smallest, area);
}

CPreviewPlacement PlacePreviewMakingRoom(QSize wanted, QSize smallest, const QRect& owner,
                                         const std::vector<QRect>& keepInView, const QRect& area) {
    if (const std::optional<QRect> placed = PlaceInAGap(wanted, smallest, owner, area)) {
        return {owner, *placed};
    }
    const std::vector<QRect> moves = OwnerMoves(owner, area);
    // The owner at an edge or a corner of the screen, the Preview in the
    // part it frees.
    for (const QRect& moved : moves) {
        if (moved == owner) {
            continue;
        }
        if (const std::optional<QRect> placed = PlaceInAGap(wanted, smallest, moved, area)) {
            return {moved, *placed};
        }
    }
    // Over the owner but clear of what must stay in view; when nothing
    // holds it, the last of those gives way first.
    for (std::size_t nKept = keepInView.size(); nKept > 0; --nKept) {
        for (const QRect& moved : moves) {
            const QPoint shift = moved.topLeft() - owner.topLeft();
            QRect kept;
            for (std::size_t i = 0; i < nKept; ++i) {
                kept |= keepInView[i].translated(shift);
            }
            if (const std::optional<QRect> placed =
                    PlaceBesideKept(wanted, smallest, moved, kept, area)) {
                return {moved, *placed};
            }
        }
    }
    const int nKeepBottom = keepInView.empty() ? owner.top() : keepInView.front().bottom();
    return {owner, PlaceBesideOwner(wanted, smallest, owner, nKeepBottom, area)};
}
