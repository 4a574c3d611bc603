// Where the Preview window opens, worked out on rectangles alone. Every
// rectangle here is a window with its frame, in the screen's coordinates.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// A window's rectangle made to fit area: no larger than it (but no smaller
// than smallest), and moved inside it as little as it must.
QRect BringInside(const QRect& window, QSize smallest, const QRect& area);

// The first place of a window of size wanted beside its owner: to its right,
// below it, to its left or above it, the first where it fits whole in area;
// else, made smaller (no smaller than smallest), in the first of those gaps
// that holds it; else below the part of the owner that must stay in view,
// whose bottom edge is nKeepInViewBottom, and over the rest of the owner.
QRect PlaceBesideOwner(QSize wanted, QSize smallest, const QRect& owner, int nKeepInViewBottom,
                       const QRect& area);

// Where the Preview opens and where its owner goes to make room for it.
struct CPreviewPlacement {
    QRect owner;    // the owner's rectangle, moved or as it was
    QRect preview;  // the Preview's
};

// As PlaceBesideOwner while some gap beside the owner holds the Preview;
// else the owner moves to an edge or a corner of area (the nearest that
// will do) and the Preview opens in the part that frees, beside it, smaller
// down to smallest. Where no move frees enough, the Preview lies over the
// owner but clear of the parts in keepInView (in the screen's coordinates
// of the owner as it stands; the most important first), the owner moved
// as far as that needs; when even that cannot be, the last of those parts
// gives way first.
CPreviewPlacement PlacePreviewMakingRoom(QSize wanted, QSize smallest, const QRect& owner,
                                         const std::vector<QRect>& keepInView, const QRect& area);
