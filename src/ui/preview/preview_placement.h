// Where the Preview window opens, worked out on rectangles alone. Every
// rectangle here is a window with its frame, in the screen's coordinates.
#pragma once

#include <QRect>
#include <QSize>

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
