// Where the Preview window opens, on rectangles: beside or below its owner
// where it fits, smaller in a gap that holds it, else below what must stay in
// view; and a saved rectangle brought inside the screen.
#include <gtest/gtest.h>

#include "ui/preview/preview_placement.h"

namespace {

struct CPlaceCase {
    const char* pszName;
    QRect area;
    QRect owner;
    int nKeepInViewBottom;
    QRect expected;
};

TEST(PreviewPlacement, OpensBesideOrBelowItsOwnerAndNeverOverWhatMustStayInView) {
    const QSize wanted(860, 540);
    const QSize smallest(400, 260);
    const QRect wide(0, 0, 1920, 1080);
    const QRect screen(0, 0, 1280, 900);
    const QRect small(0, 0, 640, 450);
    const CPlaceCase cases[] = {
        // Room on the right: beside the owner, level with its top.
        {"right", wide, QRect(100, 100, 785, 283), 160, QRect(889, 100, 860, 540)},
        // No room on the right, room below: under it, level with its left.
        {"below", screen, QRect(500, 0, 785, 283), 60, QRect(420, 287, 860, 540)},
        // The owner centred on 1280 x 900: the gap below holds a smaller one.
        {"smaller below", screen, QRect(247, 308, 785, 283), 380, QRect(247, 595, 860, 305)},
        // 1280 x 900 at 2x: no gap holds it; below the formula field, over
        // the rest of the owner.
        {"over the owner", small, QRect(35, 120, 570, 211), 173, QRect(0, 178, 640, 272)},
    };
    for (const CPlaceCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QRect placed =
            PlaceBesideOwner(wanted, smallest, c.owner, c.nKeepInViewBottom, c.area);
        EXPECT_EQ(placed, c.expected)
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        EXPECT_TRUE(c.area.contains(placed));
    }
}

TEST(PreviewPlacement, ASavedRectangleIsBroughtInsideTheScreen) {
    const QRect screen(0, 0, 1280, 900);
    const QSize smallest(400, 260);
    // Too large, and partly off the screen.
    EXPECT_EQ(BringInside(QRect(-400, 2500, 3321, 1400), smallest, screen), screen);
    // Off to the right and below: moved in, size kept.
    EXPECT_EQ(BringInside(QRect(1200, 800, 500, 300), smallest, screen), QRect(780, 600, 500, 300));
    // Already inside: unchanged.
    EXPECT_EQ(BringInside(QRect(10, 20, 500, 300), smallest, screen), QRect(10, 20, 500, 300));
    // A screen smaller than the smallest window: at its top left corner.
    EXPECT_EQ(BringInside(QRect(50, 50, 900, 600), smallest, QRect(0, 0, 300, 200)),
              QRect(0, 0, 400, 260));
}

}  // namespace
