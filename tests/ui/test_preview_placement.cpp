// Where the Preview window opens, on rectangles: beside or below its owner
// where it fits, smaller in a gap that holds it, else below what must stay in
// view, or with the owner moved to make room; and a saved rectangle brought
// inside the screen.
#include <gtest/gtest.h>

#include <vector>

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

// When no gap beside the owner holds the Preview, the owner moves to the
// nearest edge or corner that frees room; where none frees enough, the
// Preview lies over the owner clear of what must stay in view (the formula
// field, its note, the range and Generate), the last of them giving way
// first.
TEST(PreviewPlacement, TheOwnerMakesRoomAndWhatMustStayInViewStaysVisible) {
    const QSize wanted(860, 540);
    const QRect wide(0, 0, 1920, 1080);
    const QRect screen(0, 0, 1280, 900);
    const QRect atTwice(0, 0, 640, 450);  // 1280 x 900 at 2x
    const QRect owner2x(35, 120, 570, 211);
    // Field and note at the top, range and Generate at the bottom.
    const std::vector<QRect> keep2x = {QRect(50, 152, 360, 16), QRect(50, 170, 360, 14),
                                       QRect(44, 290, 360, 16), QRect(537, 308, 62, 18)};
    // The field a few pixels below the owner's top.
    const std::vector<QRect> keepHigh = {QRect(50, 125, 360, 16), QRect(50, 143, 360, 14),
                                         QRect(44, 290, 360, 16), QRect(537, 308, 62, 18)};
    struct CCase {
        const char* pszName;
        QSize smallest;
        QRect area;
        QRect owner;
        std::vector<QRect> keep;
        std::size_t nClear;  // how many of keep the Preview leaves clear
        CPreviewPlacement expected;
    };
    const CCase cases[] = {
        {"a gap holds it: nothing moves",
         {400, 260},
         wide,
         QRect(100, 100, 785, 283),
         {},
         0,
         {QRect(100, 100, 785, 283), QRect(889, 100, 860, 540)}},
        // No gap holds 400 x 260; at the top edge (the nearest move) the
        // part below does.
        {"owner to the top edge",
         {400, 260},
         screen,
         QRect(290, 250, 700, 400),
         {},
         0,
         {QRect(290, 0, 700, 400), QRect(290, 404, 860, 496)}},
        {"2x, a Preview that may be smaller",
         {300, 200},
         atTwice,
         owner2x,
         keep2x,
         4,
         {QRect(35, 239, 570, 211), QRect(0, 0, 640, 235)}},
        // At the bottom edge the Preview covers the owner's top, above the
        // formula field, and everything kept shows.
        {"2x, over the owner's top",
         {400, 260},
         atTwice,
         owner2x,
         keep2x,
         4,
         {QRect(35, 239, 570, 211), QRect(0, 0, 640, 267)}},
        // Field to Generate span the owner's height: Generate gives way.
        {"2x, Generate gives way",
         {400, 260},
         atTwice,
         owner2x,
         keepHigh,
         3,
         {QRect(35, 0, 570, 211), QRect(0, 190, 640, 260)}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CPreviewPlacement placed =
            PlacePreviewMakingRoom(wanted, c.smallest, c.owner, c.keep, c.area);
        EXPECT_EQ(placed.owner, c.expected.owner) << placed.owner.x() << "," << placed.owner.y();
        EXPECT_EQ(placed.preview, c.expected.preview)
            << placed.preview.x() << "," << placed.preview.y() << " " << placed.preview.width()
            << "x" << placed.preview.height();
        EXPECT_TRUE(c.area.contains(placed.owner));
        EXPECT_TRUE(c.area.contains(placed.preview));
        // What stays in view does not lie under the Preview.
        const QPoint shift = placed.owner.topLeft() - c.owner.topLeft();
        for (std::size_t i = 0; i < c.nClear; ++i) {
            EXPECT_FALSE(placed.preview.intersects(c.keep[i].translated(shift))) << i;
        }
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
