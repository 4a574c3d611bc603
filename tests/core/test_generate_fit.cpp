// What the file holds for a value and whether that is the value; the values
// of a run kept per X without writing anything; the fit check of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "generate/generation_run.h"
#include "generate/value_fit.h"
#include "generate/value_series.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

constexpr int kByte = kDataSizeByte;
constexpr int kWord = kDataSizeWord;
constexpr int kDword = kDataSizeDoubleWord;

// The written value is the truncated value cut to the low bits of the size and read back in the
// view. 255.9 truncates to 255, all ones in a byte, so it reads as -1 signed and 255 unsigned;
// 1e10 keeps 58368 in a word, which is -7168 signed. NaN and the infinities are written as 0 and
// do not fit, although 0 itself would.
TEST(ValueFit, WrittenValueAndFitForEverySizeAndView) {
    const struct {
        double value;
        int nSize;
        bool bUnsigned;
        // Held in 64 bits so that one column can take both -2147483648 and unsigned double words
        // such as 4294967167, the pattern -129 leaves.
        std::int64_t written;
        bool bFits;
    } cases[] = {
        {127, kByte, false, 127, true},
        {127, kByte, true, 127, true},
        {128, kByte, false, -128, false},
        {128, kByte, true, 128, true},
        {-129, kByte, false, 127, false},
        {-129, kByte, true, 127, false},
        {255.9, kByte, false, -1, false},
        {255.9, kByte, true, 255, true},
        {65536, kByte, false, 0, false},
        {65536, kByte, true, 0, false},
        {1e10, kByte, false, 0, false},
        {1e10, kByte, true, 0, false},
        {kNaN, kByte, false, 0, false},
        {kInf, kByte, true, 0, false},

        {127, kWord, false, 127, true},
        {128, kWord, false, 128, true},
        {-129, kWord, false, -129, true},
        {-129, kWord, true, 65407, false},
        {255.9, kWord, false, 255, true},
        {255.9, kWord, true, 255, true},
        {65536, kWord, false, 0, false},
        {65536, kWord, true, 0, false},
        {1e10, kWord, false, -7168, false},
        {1e10, kWord, true, 58368, false},
        {kNaN, kWord, true, 0, false},
        {-kInf, kWord, false, 0, false},

        {127, kDword, false, 127, true},
        {128, kDword, true, 128, true},
        {-129, kDword, false, -129, true},
        {-129, kDword, true, 4294967167LL, false},
        {255.9, kDword, false, 255, true},
        {65536, kDword, false, 65536, true},
        {65536, kDword, true, 65536, true},
        {1e10, kDword, false, 1410065408, false},
        {1e10, kDword, true, 1410065408, false},
        {kNaN, kDword, false, 0, false},
        {kInf, kDword, false, 0, false},
        {kInf, kDword, true, 0, false},

        // Truncation is no misfit.
        {-0.5, kByte, true, 0, true},
        {-127.99, kByte, false, -127, true},
        {-128, kByte, false, -128, true},
        {4294967295.5, kDword, true, 4294967295LL, true},
        {2147483648.0, kDword, false, -2147483648LL, false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the expectations share one line for the whole
        // table.
        const std::string strCase = std::to_string(c.value) + " size " + std::to_string(c.nSize) +
                                    (c.bUnsigned ? " unsigned" : " signed");
        // The result is an optional: an empty one equals no number, so a size wrongly refused
        // fails here as well.
        EXPECT_EQ(WrittenValue(c.value, c.nSize, c.bUnsigned), c.written) << strCase;
        EXPECT_EQ(ValueFits(c.value, c.nSize, c.bUnsigned), c.bFits) << strCase;
    }
}

// Each function has its own way to refuse an unknown size code: an empty optional, false, or a
// plain 0. The 0 from SaturatedValue cannot be told from a real result by the caller, so the code
// has to be checked elsewhere when that matters.
TEST(ValueFit, ACodeThatNamesNoSizeWritesNothingAndFitsNothing) {
    EXPECT_FALSE(WrittenValue(1, 3, false).has_value());
    EXPECT_FALSE(ValueFits(0, -1, true));
    EXPECT_FALSE(DataSizeLimits(7, false).has_value());
    EXPECT_EQ(SaturatedValue(5, 3, false), 0);
}

// Unlike the wrapping of WrittenValue, a value out of range goes to the nearest limit: 200 in a
// signed byte gives 127 here and -56 when wrapped. The infinities go to the limit on their side,
// and NaN, which has no side, gives 0.
TEST(ValueFit, SaturationClampsToTheLimitsOfTheView) {
    const struct {
        double value;
        int nSize;
        bool bUnsigned;
        std::int64_t expected;
    } cases[] = {
        {200, kByte, false, 127},
        {-200, kByte, false, -128},
        {200, kByte, true, 200},
        {-200, kByte, true, 0},
        {70000.7, kWord, false, 32767},
        {70000.7, kWord, true, 65535},
        {-2.9, kWord, false, -2},
        {1e10, kDword, false, 2147483647},
        {-1e10, kDword, false, -2147483648LL},
        {1e10, kDword, true, 4294967295LL},
        {kInf, kByte, false, 127},
        {-kInf, kByte, true, 0},
        {kNaN, kWord, false, 0},
        // At the edges: the truncation is compared, not the value.
        {127.9, kByte, false, 127},
        {-128.9, kByte, false, -128},
        {-127.1, kByte, false, -127},
        {126.9, kByte, false, 126},
        {0.9, kByte, true, 0},
        {-0.9, kByte, true, 0},
        {4294967295.5, kDword, true, 4294967295LL},
        {-2147483647.5, kDword, false, -2147483647LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatedValue(c.value, c.nSize, c.bUnsigned), c.expected)
            << c.value << " size " << c.nSize << (c.bUnsigned ? " unsigned" : " signed");
    }
}

// Four values go in and three misfit. The computed range is that of the values before truncation,
// so its minimum is -130.5, while the written range is that of the stored bytes 5, -56, 0 and 126.
TEST(FitTally, CountsMisfitsAndKeepsTheFirstXAndTheRanges) {
    CFitTally tally(kByte, false);
    tally.Add(10, 5);
    tally.Add(11, 200);  // first misfit
    // NaN counts as a value and as a misfit, though it has no place in the computed range. X = 11
    // stays the first misfit because it was added earlier.
    tally.Add(12, kNaN);
    tally.Add(13, -130.5);
    EXPECT_EQ(tally.GetCount(), 4u);
    EXPECT_EQ(tally.GetMisfitCount(), 3u);
    EXPECT_EQ(tally.GetFirstMisfitX(), 11);
    EXPECT_EQ(tally.GetComputedMin(), -130.5);  // NaN left out
    EXPECT_EQ(tally.GetComputedMax(), 200);
    EXPECT_EQ(tally.GetWrittenMin(), -56);  // 200 reads back as -56
    EXPECT_EQ(tally.GetWrittenMax(), 126);  // -130 reads back as 126
    EXPECT_EQ(DescribeFit("Formula_1", tally),
              "Formula_1: 3 of 4 values do not fit a signed byte; first at X = 11");

    // The smallest tally with a misfit checks the wording for a single value, the article before
    // "unsigned", and a negative X.
    CFitTally one(kDword, true);
    one.Add(-3, -1);
    EXPECT_EQ(DescribeFit("d", one),
              "d: 1 of 1 value does not fit an unsigned double word; first at X = -3");
    // Without a misfit there is no X to name, so the sentence has another form that gives no
    // counts.
    CFitTally fine(kWord, false);
    fine.Add(0, 1);
    EXPECT_EQ(DescribeFit("w", fine), "w: every value fits a signed word");
}

// Compares what two tallies report, field by field, with expectations that do not stop at the
// first difference, so one failure shows all fields that differ. The comparisons are exact apart
// from the RMS error. Its tolerance grows with the expected error, and the 1 added to it keeps the
// tolerance above zero when that error is 0.
void ExpectSameTally(const CFitTally& actual, const CFitTally& expected, const std::string& what) {
    EXPECT_EQ(actual.GetCount(), expected.GetCount()) << what;
    EXPECT_EQ(actual.GetMisfitCount(), expected.GetMisfitCount()) << what;
    EXPECT_EQ(actual.GetFirstMisfitX(), expected.GetFirstMisfitX()) << what;
    EXPECT_EQ(actual.GetComputedMin(), expected.GetComputedMin()) << what;
    EXPECT_EQ(actual.GetComputedMax(), expected.GetComputedMax()) << what;
    EXPECT_EQ(actual.GetWrittenMin(), expected.GetWrittenMin()) << what;
    EXPECT_EQ(actual.GetWrittenMax(), expected.GetWrittenMax()) << what;
    EXPECT_EQ(actual.GetOtherMisfitCount(), expected.GetOtherMisfitCount()) << what;
    const CAccuracy a = actual.GetAccuracy();
    const CAccuracy e = expected.GetAccuracy();
    EXPECT_EQ(a.nCount, e.nCount) << what;
    EXPECT_EQ(a.dMaxError, e.dMaxError) << what;
    EXPECT_EQ(a.nMaxX, e.nMaxX) << what;
    // The squares may add up in another order.
    EXPECT_NEAR(a.dRmsError, e.dRmsError, 1e-12 * (1 + e.dRmsError)) << what;
    EXPECT_EQ(a.bMonotonic, e.bMonotonic) << what;
    EXPECT_EQ(a.nFirstUnorderedX, e.nFirstUnorderedX) << what;
}

// A run's values split anywhere into two tallies and joined give the tally
// of the whole: the first misfit is the earlier part's when it has one.
TEST(FitTally, TwoPartsAppendedAreTheWhole) {
    // NaN comes first so that a split after one value leaves a first part with a misfit but no
    // computed range yet. The rest mixes values that fit with misfits on both sides, and -2 and
    // -129 change their outcome or stored value with the view.
    const double values[] = {kNaN, 5, 300, -2, kNaN, -129, 127, 1e10, 0.5};
    constexpr std::size_t nCount = sizeof values / sizeof values[0];
    for (const bool bUnsigned : {false, true}) {
        CFitTally whole(kByte, bUnsigned);
        for (std::size_t i = 0; i < nCount; ++i) {
            whole.Add(static_cast<std::int32_t>(i), values[i]);
        }
        // The bounds include 0 and nCount, so an empty tally is joined once as the first part and
        // once as the second. Neither may disturb the counts, the ranges or the first misfit.
        for (std::size_t nSplit = 0; nSplit <= nCount; ++nSplit) {
            CFitTally first(kByte, bUnsigned);
            CFitTally second(kByte, bUnsigned);
            // Both parts keep the X of the whole run instead of starting again at 0, as the first
            // misfit and the first unordered X are compared as X values.
            for (std::size_t i = 0; i < nCount; ++i) {
                (i < nSplit ? first : second).Add(static_cast<std::int32_t>(i), values[i]);
            }
            // The order matters: the tally appended must hold the later X, because the first
            // misfit and the check for rising values depend on which part came first.
            first.Append(second);
            ExpectSameTally(first, whole,
                            "split at " + std::to_string(nSplit) + (bUnsigned ? " unsigned" : ""));
        }
    }
}

// A block added at once is each of its values added in X order, for every
// rule, across the pieces the block is converted in.
TEST(FitTally, ABlockAddedAtOnceIsEachValueAdded) {
    // The wave passes the byte limits on both sides many times and has a NaN at every 97th value,
    // starting with the very first.
    std::vector<double> wave;
    for (int i = 0; i < 700; ++i) {
        wave.push_back(i % 97 == 0 ? kNaN : 300 * std::sin(i * 0.05) + (i % 5) * 0.25);
    }
    // Ramps that leave a signed byte, and later an unsigned one, at the
    // first value of a piece of the block's conversion and inside one.
    std::vector<double> ramp;
    // With truncation, ramp reaches 128 at index 256 and 256 at index 512. The offset of 10 moves
    // the same crossings in later to indexes 236 and 492.
    std::vector<double> later;
    for (int i = 0; i < 600; ++i) {
        ramp.push_back(i * 0.5);
        later.push_back(10 + i * 0.5);
    }
    for (const std::vector<double>& values : {wave, ramp, later}) {
        for (const bool bSigned : {true, false}) {
            for (const EOverflow eOverflow : {EOverflow::Wrap, EOverflow::Saturate}) {
                for (const ERounding eRounding :
                     {ERounding::TowardZero, ERounding::Nearest, ERounding::Down}) {
                    // Both tallies are built from the same view, so a difference can come only
                    // from the way the values were added.
                    const CSizeView view(CIntegerRule{kByte, 0, bSigned, eOverflow, eRounding});
                    CFitTally one(view);
                    CFitTally block(view);
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        // X runs -5, -2, 1 and so on. A start other than 0 and a step other than 1
                        // make a mix-up of index and X show in the first misfit. The inner cast
                        // keeps the arithmetic signed, as i is unsigned.
                        one.Add(static_cast<std::int32_t>(-5 + 3 * static_cast<int>(i)), values[i]);
                    }
                    // The last two arguments are the X of the first value and the step between
                    // values; they must match the formula used for the single adds above.
                    block.AddValues(values.data(), values.size(), -5, 3);
                    ExpectSameTally(block, one, "a block");
                }
            }
        }
    }
}

// The range is given as text, as the settings hold it, and every other setting keeps its default.
// Tests that need a format or an output file set them afterwards.
CProjectSettings RangeSettings(std::string strStart, std::string strEnd, std::string strStep) {
    CProjectSettings settings;
    settings.m_strRangeStart = std::move(strStart);
    settings.m_strRangeEnd = std::move(strEnd);
    settings.m_strRangeStep = std::move(strStep);
    return settings;
}

// The end is left out: 0 to 10 by 3 visits 0, 3, 6 and 9, and 10 to 0 by -5 visits only 10 and 5.
// A zero step, or one leading away from the end, gives no X. In the last row the X are 2147483647
// and -1; the next would lie below the 32-bit range, so the count must not rely on 32-bit
// arithmetic.
TEST(ValueSeries, CountsTheXOfARangeAsTheRunGoesOverIt) {
    const struct {
        const char* pszStart;
        const char* pszEnd;
        const char* pszStep;
        std::uint64_t nCount;
    } cases[] = {
        {"0", "256", "1", 256},
        {"0", "10", "3", 4},
        {"10", "0", "-5", 2},
        {"10", "0", "-3", 4},
        {"0", "0", "1", 0},
        {"0", "10", "-1", 0},
        {"0", "10", "0", 0},
        {"-2147483648", "2147483647", "1", 4294967295ULL},
        {"2147483647", "-2147483648", "-2147483648", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountRangeX(RangeSettings(c.pszStart, c.pszEnd, c.pszStep)), c.nCount)
            << c.pszStart << " " << c.pszEnd << " " << c.pszStep;
    }
}

// Formula b is not included in the output, yet it gets a column like a, because the series keeps
// formulae whether included or not. The columns follow the order of the formulae in the project.
TEST(ValueSeries, KeepsEveryFormulaAtEveryXAndWritesNothing) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "*(%x, 2)");
    AddExpression(project, "b", "+(%a, 1)", kWord, kByteOrderLeastSignificantFirst, false);
    CProjectSettings settings = RangeSettings("10", "0", "-3");
    settings.m_nFormat = kFormatRaw;  // whatever the format, nothing is written
    settings.m_strOutputFile = dir.Path("out.raw");

    const CCollectResult result = CollectValues(project, settings, {});
    EXPECT_FALSE(result.notice.has_value());
    ASSERT_EQ(result.series.GetCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t x = result.series.XAt(i);
        // Counting down, the X are 10, 7, 4 and 1, so column a holds 20, 14, 8 and 2. XAt has to
        // follow the sign of the step.
        EXPECT_EQ(x, 10 - 3 * static_cast<int>(i));
        EXPECT_EQ(result.series.columns[0][i], 2.0 * x);
        EXPECT_EQ(result.series.columns[1][i], 2.0 * x + 1);
    }
    EXPECT_FALSE(std::filesystem::exists(settings.m_strOutputFile));
}

// The divisor becomes 0 at X = 3. The values computed before it stay in the series, so a caller
// can get a notice and a partial series together.
TEST(ValueSeries, StopsAtTheFirstErrorWithTheRunsReport) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "/(1, -(%x, 3))");
    const CCollectResult result = CollectValues(project, RangeSettings("0", "10", "1"), {});
    ASSERT_TRUE(result.notice.has_value());
    EXPECT_EQ(result.notice->strCaption, "Calculation error...");
    EXPECT_NE(result.notice->strText.find("X = 3.000000"), std::string::npos);
    EXPECT_EQ(result.series.GetCount(), 3u);  // X = 0, 1, 2
}

// The run itself watches the flag, between blocks of X: a run cancelled
// before it starts computes no X at all, and one cancelled while a formula
// fails ends silently too.
TEST(ValueSeries, ARaisedCancelFlagEndsTheRunSilently) {
    // The second expression would fail at X = 3. With the flag already up, the cancellation must
    // win and no notice may appear.
    for (const char* pszExpression : {"%x", "/(1, -(%x, 3))"}) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", pszExpression);
        std::atomic<bool> bCancel{true};
        CCollectOptions options;
        // The options hold only a pointer, so the flag has to outlive the run.
        options.pCancel = &bCancel;
        const CCollectResult result =
            CollectValues(project, RangeSettings("0", "1000", "1"), options);
        EXPECT_TRUE(result.bCancelled) << pszExpression;
        EXPECT_FALSE(result.notice.has_value()) << pszExpression;
        EXPECT_EQ(result.series.GetCount(), 0u) << pszExpression;
    }
}

// The limit counts values, not X: two formulae over 100 X need 200. At 199 nothing is computed and
// the need is reported; at exactly 200 the run goes ahead, and the series then counts 100, one for
// each X.
TEST(ValueSeries, ARangeBeyondTheLimitIsNotRun) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x");
    AddExpression(project, "b", "%x");
    CCollectOptions options;
    options.nMaxValues = 199;
    const CCollectResult result = CollectValues(project, RangeSettings("0", "100", "1"), options);
    EXPECT_TRUE(result.bTooMany);
    EXPECT_EQ(result.nValuesNeeded, 200u);
    EXPECT_EQ(result.series.GetCount(), 0u);
    options.nMaxValues = 200;
    EXPECT_EQ(CollectValues(project, RangeSettings("0", "100", "1"), options).series.GetCount(),
              100u);
}

// A run that writes nothing, told to make the checks of a format, reports
// what Generate in that format reports and leaves the formulae as it does:
// for frames, an included formula whose name starts with a digit fails at the
// first X (one that is not included never does).
TEST(ValueSeries, TheChecksOfTheGivenFormatApplyAsGenerateMakesThem) {
    for (const bool bIncluded : {true, false}) {
        for (const int nFormat : {kFormatNone, kFormatRaw, kFormatAsm, kFormatAsmLf, kFormatPov}) {
            const std::string strCase =
                "format " + std::to_string(nFormat) + (bIncluded ? "" : ", the digit not included");
            // Each of the three runs gets a project of its own, since a run changes the values
            // stored in the formulae and those are compared afterwards.
            const auto makeProject = [bIncluded] {
                CProject project = CProject::MakeEmpty();
                AddExpression(project, "a", "+(%x, 0.5)");
                AddExpression(project, "1st", "*(%a, 2)", kWord, kByteOrderLeastSignificantFirst,
                              bIncluded);
                AddExpression(project, "c", "+(%1st, 1)");
                // A start value that this run would not compute for any formula makes it visible
                // which formulae were never evaluated.
                for (const auto& pFormula : project.m_formulas) {
                    pFormula->m_dValue = -7;
                }
                return project;
            };
            CTempDir dir;
            CProjectSettings settings = RangeSettings("3", "20", "1");
            settings.m_nFormat = nFormat;
            settings.m_strOutputFile = dir.Path(nFormat == kFormatPov ? "f.pov" : "out.dat");
            CProject generated = makeProject();
            const std::optional<CNotice> generateBox =
                CGenerationRun(generated, settings, nullptr).Run();

            CProject collectedProject = makeProject();
            CCollectOptions options;
            // The same format reaches the three runs by different ways: Generate and the fit check
            // read it from the settings, while the collection gets it from this option.
            options.nCheckedFormat = nFormat;
            CProjectSettings quiet = settings;
            quiet.m_nFormat = kFormatNone;  // the format comes from the option alone
            const CCollectResult collected = CollectValues(collectedProject, quiet, options);
            EXPECT_EQ(collected.notice, generateBox) << strCase;
            CProject checkedProject = makeProject();
            const CFitCheck check = RunFitCheck(checkedProject, settings, {}, nullptr);
            EXPECT_EQ(check.notice, generateBox) << strCase;
            // Equal notices are not enough: the value left in each formula must match too, which
            // shows that the runs stopped at the same place.
            for (std::size_t f = 0; f < generated.m_formulas.size(); ++f) {
                EXPECT_EQ(collectedProject.m_formulas[f]->m_dValue,
                          generated.m_formulas[f]->m_dValue)
                    << strCase;
                EXPECT_EQ(checkedProject.m_formulas[f]->m_dValue, generated.m_formulas[f]->m_dValue)
                    << strCase;
            }
            // Only the included name "1st" in the frame format fails. In the other cases the run
            // covers X = 3 to 19, which is 17 values for each formula.
            const bool bFails = nFormat == kFormatPov && bIncluded;
            EXPECT_EQ(generateBox.has_value(), bFails) << strCase;
            EXPECT_EQ(collected.series.GetCount(), bFails ? 0u : 17u) << strCase;
            if (bFails) {
                EXPECT_NE(generateBox->strText.find("Cannot save a formula name starting with a "
                                                    "number to a POV file!"),
                          std::string::npos);
                // Formulae are evaluated in list order within an X, so the failure of "1st" at the
                // first X leaves c, which comes after it, with its start value.
                EXPECT_EQ(collectedProject.m_formulas[2]->m_dValue, -7) << "c is never reached";
            }
        }
    }
}

// Formula hidden would overflow a byte almost at once, but it is not included and so gets no
// entry. The two entries keep the project's order, which the indexes below rely on.
TEST(FitCheck, TalliesTheIncludedFormulaeOverTheRun) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "wave", "*(200, sin(*(%x, /(%pi, 128))))", kByte);
    AddExpression(project, "hidden", "*(%x, 1000)", kByte, kByteOrderLeastSignificantFirst, false);
    AddExpression(project, "ramp", "%x", kWord);
    const CFitCheck check = RunFitCheck(project, RangeSettings("0", "256", "1"), {}, nullptr);
    ASSERT_FALSE(check.notice.has_value());
    ASSERT_EQ(check.entries.size(), 2u);
    EXPECT_EQ(check.entries[0].pFormula->m_strName, "wave");
    EXPECT_EQ(check.entries[1].pFormula->m_strName, "ramp");

    // 200 sin(x pi / 128) leaves a signed byte where |value| reaches 128:
    // counted here by the definition itself.
    std::uint64_t nExpected = 0;
    std::optional<std::int32_t> firstX;
    for (int x = 0; x < 256; ++x) {
        const double value = 200 * std::sin(x * (3.141592653589793 / 128));
        // The truncated value is compared, as a fraction beyond a limit is no misfit. X = 28 gives
        // about 126.9 and fits; X = 29 gives about 130.6 and is the first that does not.
        if (std::trunc(value) > 127 || std::trunc(value) < -128) {
            ++nExpected;
            // Set once: when an X is already held it is kept, so later misfits do not replace it.
            firstX = firstX ? firstX : x;
        }
    }
    const CFitTally& wave = check.entries[0].tally;
    EXPECT_EQ(wave.GetCount(), 256u);
    EXPECT_EQ(wave.GetMisfitCount(), nExpected);
    EXPECT_EQ(wave.GetFirstMisfitX(), firstX);
    // Guards the comparison above, which would also pass if neither side found a misfit.
    EXPECT_GT(nExpected, 0u);
    EXPECT_EQ(check.entries[1].tally.GetMisfitCount(), 0u);
    // The range ends before 256, so the largest X is 255, which a signed word holds unchanged.
    EXPECT_EQ(check.entries[1].tally.GetWrittenMax(), 255);
}

}  // namespace
