// The check that a check box or radio button draws its whole indicator, on
// a picture of the control.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <vector>

// Down the device pixel column x of the picture, the first and the last
// pixel that differ from the window colour (nWindow, grey) belong to the
// dark frame, not to the light inside: the top and the bottom edge of the
// indicator are drawn.
inline void ExpectWholeIndicatorColumn(const QImage& image, int x, int nWindow) {
    std::vector<int> column;
    for (int y = 0; y < image.height(); ++y) {
        const int nGray = qGray(image.pixel(x, y));
        if (std::abs(nGray - nWindow) > 8) {
            column.push_back(nGray);
        }
    }
    ASSERT_FALSE(column.empty());
    EXPECT_LT(column.front(), nWindow - 20) << "top edge missing";
    EXPECT_LT(column.back(), nWindow - 20) << "bottom edge missing";
}
