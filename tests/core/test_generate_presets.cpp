// The presets of the formula field: each one's values, evaluated by the
// language over the range it was made for, keep to what it promises and fit
// its data size without wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "generate/presets.h"
#include "generate/value_fit.h"
#include "support/formulae.h"

namespace {

struct RangeCase {
    const char* pszStart;
    const char* pszEnd;
    const char* pszStep;
};

// The values (as the file takes them, truncated) at every X of the range.
std::vector<std::int64_t> Values(const CPreset& preset, const CProjectSettings& settings) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "preset", preset.strText);
    CEvaluator evaluator(project, settings);
    const std::int32_t nStart = std::stoi(settings.m_strRangeStart);
    const std::int32_t nEnd = std::stoi(settings.m_strRangeEnd);
    const std::int32_t nStep = std::stoi(settings.m_strRangeStep);
    std::vector<std::int64_t> values;
    for (std::int32_t x = nStart; nStep > 0 ? x < nEnd : x > nEnd; x += nStep) {
        const double dValue = evaluator.Evaluate(preset.strText, x, 1);
        EXPECT_FALSE(project.m_bError)
            << preset.strText << " at " << x << ": " << project.m_strError;
        values.push_back(static_cast<std::int64_t>(std::trunc(dValue)));
    }
    return values;
}

bool StartsWith(const std::string& text, const char* pszPrefix) {
    return text.rfind(pszPrefix, 0) == 0;
}

TEST(Presets, KeepToTheirValuesAndFitTheirDataSizeOverEveryRange) {
    const RangeCase ranges[] = {{"0", "256", "1"}, {"10", "75", "2"}, {"100", "0", "-3"}};
    for (const int nSize : {kDataSizeByte, kDataSizeWord, kDataSizeDoubleWord}) {
        const auto signedLimits = *DataSizeLimits(nSize, false);
        const auto unsignedLimits = *DataSizeLimits(nSize, true);
        for (const RangeCase& range : ranges) {
            const CProjectSettings settings =
                MakeSettings(kFormatAsm, "x.inc", range.pszStart, range.pszEnd, range.pszStep);
            const std::vector<CPreset> presets = MakePresets(nSize, settings);
            ASSERT_EQ(presets.size(), 11u);
            for (const CPreset& preset : presets) {
                SCOPED_TRACE(preset.strCaption + ": " + preset.strText);
                // Signed presets stay within the signed view, the others
                // within the unsigned one: nothing wraps either way.
                if (preset.nMin < 0) {
                    EXPECT_GE(preset.nMin, signedLimits.nMin);
                    EXPECT_LE(preset.nMax, signedLimits.nMax);
                } else {
                    EXPECT_LE(preset.nMax, unsignedLimits.nMax);
                }
                // The signedness it assumes is the one that holds it, and
                // none where both do.
                const bool bSignedHolds = preset.nMax <= signedLimits.nMax;
                const bool bUnsignedHolds = preset.nMin >= 0;
                EXPECT_EQ(preset.bSigned.has_value(), !(bSignedHolds && bUnsignedHolds));
                if (preset.bSigned) {
                    EXPECT_EQ(*preset.bSigned, bSignedHolds);
                }
                const std::vector<std::int64_t> values = Values(preset, settings);
                for (const std::int64_t nValue : values) {
                    ASSERT_GE(nValue, preset.nMin);
                    ASSERT_LE(nValue, preset.nMax);
                }
                // The rising ones go from 0 at the first X to the top at the
                // last, never falling on the way.
                if (preset.nMin == 0 && !StartsWith(preset.strCaption, "Sine") &&
                    !StartsWith(preset.strCaption, "Cosine") &&
                    !StartsWith(preset.strCaption, "Quarter")) {
                    EXPECT_EQ(values.front(), 0);
                    EXPECT_EQ(values.back(), unsignedLimits.nMax);
                    for (std::size_t i = 1; i < values.size(); ++i) {
                        ASSERT_GE(values[i], values[i - 1]) << "at X index " << i;
                    }
                }
            }
        }
    }
}

TEST(Presets, PeriodicOnesReachFullScaleWhereTheRangeHoldsThePeaks) {
    const CProjectSettings settings = MakeSettings(kFormatAsm, "x.inc", "0", "256");
    const struct {
        const char* pszCaption;
        std::int64_t nFirst;  // the value at X = 0
        std::int64_t nMin;
        std::int64_t nMax;
    } expected[] = {
        {"Sine, one period, signed (-32767 to 32767)", 0, -32767, 32767},
        {"Sine, one period, with an offset for unsigned use (0 to 65535)", 32767, 0, 65535},
        {"Cosine, one period, signed (-32767 to 32767)", 32767, -32767, 32767},
        {"Cosine, one period, with an offset for unsigned use (0 to 65535)", 65535, 0, 65535},
        {"Quarter-wave sine (0 to 32767)", 0, 0, 32766},
        {"Triangle (-32767 to 32767)", -32767, -32767, 32767},
    };
    const std::vector<CPreset> presets = MakePresets(kDataSizeWord, settings);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pszCaption);
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const CPreset& p) {
            return p.strCaption == e.pszCaption;
        });
        ASSERT_NE(it, presets.end());
        const std::vector<std::int64_t> values = Values(*it, settings);
        ASSERT_EQ(values.size(), 256u);
        EXPECT_EQ(values.front(), e.nFirst);
        EXPECT_EQ(*std::min_element(values.begin(), values.end()), e.nMin);
        EXPECT_EQ(*std::max_element(values.begin(), values.end()), e.nMax);
    }
    EXPECT_EQ(presets[0].strText, "*(32767, sin(*(%x, /(%pi, 128))))");
}

TEST(Presets, NeedARangeAndASize) {
    EXPECT_TRUE(MakePresets(kDataSizeByte, MakeSettings(kFormatAsm, "x", "5", "5")).empty());
    EXPECT_TRUE(MakePresets(7, MakeSettings(kFormatAsm, "x", "0", "256")).empty());
    // One X holds one period but no rise from a first to a last X.
    const std::vector<CPreset> single =
        MakePresets(kDataSizeByte, MakeSettings(kFormatAsm, "x", "3", "4"));
    EXPECT_EQ(single.size(), 6u);
}

}  // namespace
