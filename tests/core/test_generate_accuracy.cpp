// How far the written integers lie from the computed values, in units of
// the last bit, and whether the written table keeps the computed one's
// order: figured by the tally of a run, as --check and the preview show them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generate/value_fit.h"
#include "support/formulae.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 127 sin(x pi / 128) over one period, as bytes truncated and rounded.
TEST(Accuracy, ARoundedSineTableHalvesTheErrorOfATruncatedOne) {
    CProject project = CProject::MakeEmpty();
    const std::string strSine = "*(127, sin(*(%x, /(%pi, 128))))";
    AddExpression(project, "truncated", strSine, kDataSizeByte);
    AddExpression(project, "rounded", strSine, kDataSizeByte).m_eRounding = ERounding::Nearest;
    CProjectSettings settings = MakeSettings(kFormatRaw, "", "0", "256");
    const CFitCheck check = RunFitCheck(project, settings, {}, nullptr);
    ASSERT_FALSE(check.notice.has_value());
    ASSERT_EQ(check.entries.size(), 2u);

    // The figures of the definition, worked out here value by value.
    double dMax[2] = {0, 0};
    double dSquares[2] = {0, 0};
    for (int x = 0; x < 256; ++x) {
        const double value = 127 * std::sin(x * (3.141592653589793 / 128));
        const double errors[2] = {std::fabs(value - std::trunc(value)),
                                  std::fabs(value - std::round(value))};
        for (int k = 0; k < 2; ++k) {
            dMax[k] = std::max(dMax[k], errors[k]);
            dSquares[k] += errors[k] * errors[k];
        }
    }
    for (int k = 0; k < 2; ++k) {
        const CAccuracy accuracy = check.entries[static_cast<std::size_t>(k)].tally.GetAccuracy();
        EXPECT_EQ(accuracy.nCount, 256u);
        EXPECT_EQ(accuracy.dMaxError, dMax[k]) << k;
        EXPECT_NEAR(accuracy.dRmsError, std::sqrt(dSquares[k] / 256), 1e-12) << k;
        EXPECT_TRUE(accuracy.bMonotonic) << k;
    }
    const CAccuracy truncated = check.entries[0].tally.GetAccuracy();
    const CAccuracy rounded = check.entries[1].tally.GetAccuracy();
    EXPECT_LT(truncated.dMaxError, 1.0);
    EXPECT_GT(truncated.dMaxError, 0.5);
    EXPECT_LE(rounded.dMaxError, 0.5);
    EXPECT_LT(rounded.dRmsError, truncated.dRmsError);
    // The X of the largest error is one of the table's.
    EXPECT_NEAR(std::fabs(127 * std::sin(rounded.nMaxX * (3.141592653589793 / 128)) -
                          std::round(127 * std::sin(rounded.nMaxX * (3.141592653589793 / 128)))),
                rounded.dMaxError, 1e-12);
}

TEST(Accuracy, AWrappedValueBreaksTheOrderAndAClampedOneKeepsIt) {
    const double values[] = {125, 126, 127, 128, 129, 3, 2};
    CFitTally wrapped(CSizeView(CIntegerRule{kDataSizeByte, 0, true, EOverflow::Wrap}));
    CFitTally clamped(CSizeView(CIntegerRule{kDataSizeByte, 0, true, EOverflow::Saturate}));
    for (int i = 0; i < 7; ++i) {
        wrapped.Add(10 + i, values[i]);
        clamped.Add(10 + i, values[i]);
    }
    // 128 reads back as -128, 256 below what it stands for.
    EXPECT_FALSE(wrapped.GetAccuracy().bMonotonic);
    EXPECT_EQ(wrapped.GetAccuracy().nFirstUnorderedX, 13);
    EXPECT_EQ(wrapped.GetAccuracy().dMaxError, 256);
    EXPECT_EQ(wrapped.GetAccuracy().nMaxX, 13);
    // Clamped, 128 and 129 are 127: the table stays where the values rise.
    EXPECT_TRUE(clamped.GetAccuracy().bMonotonic);
    EXPECT_EQ(clamped.GetAccuracy().dMaxError, 2);
    EXPECT_EQ(clamped.GetAccuracy().nMaxX, 14);
    // A falling table that rises once written.
    CFitTally falling(kDataSizeByte, false);
    for (const double value : {-126.0, -127.0, -128.0, -129.0}) {
        falling.Add(0, value);
    }
    EXPECT_FALSE(falling.GetAccuracy().bMonotonic);
}

TEST(Accuracy, WhatIsNoNumberIsLeftOut) {
    CFitTally tally(kDataSizeWord, false);
    for (const double value : {kNaN, 1.25, kInf, -kInf, 3.75}) {
        tally.Add(1, value);
    }
    const CAccuracy accuracy = tally.GetAccuracy();
    EXPECT_EQ(accuracy.nCount, 2u);
    EXPECT_EQ(accuracy.dMaxError, 0.75);
    EXPECT_DOUBLE_EQ(accuracy.dRmsError, std::sqrt((0.25 * 0.25 + 0.75 * 0.75) / 2));
    EXPECT_TRUE(accuracy.bMonotonic);
    EXPECT_EQ(CFitTally(kDataSizeWord, false).GetAccuracy().nCount, 0u);
}

TEST(Accuracy, OneLineForThePreview) {
    CAccuracy accuracy;
    EXPECT_EQ(DescribeAccuracy(accuracy), "");
    accuracy = {256, 0.4999, 64, 0.2887, true, 0};
    EXPECT_EQ(DescribeAccuracy(accuracy),
              "largest error 0.500 LSB at X = 64, RMS 0.289 LSB, in order");
    accuracy.bMonotonic = false;
    accuracy.nFirstUnorderedX = -3;
    EXPECT_EQ(DescribeAccuracy(accuracy),
              "largest error 0.500 LSB at X = 64, RMS 0.289 LSB, out of order at X = -3");
}

}  // namespace
