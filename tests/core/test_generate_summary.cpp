// The line that tells what a successful run wrote: its counts against what
// the run really writes, the absolute paths and the frame file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "generate/generation_run.h"
#include "generate/run_summary.h"
#include "generate/value_series.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// Takes the range as text, the way the settings hold it. The fields not named here keep their
// defaults, and the named ones must stay in the order in which CProjectSettings declares them, as
// designated initialisers require.
CProjectSettings Settings(int nFormat, std::string strOutput, std::string strStart,
                          std::string strEnd, std::string strStep) {
    return {.m_nFormat = nFormat,
            .m_strOutputFile = std::move(strOutput),
            .m_strRangeStart = std::move(strStart),
            .m_strRangeEnd = std::move(strEnd),
            .m_strRangeStep = std::move(strStep)};
}

TEST(RunSummary, TellsTheValuesOrFramesWrittenWithTheAbsolutePath) {
    // A relative output path is completed from the current directory, so the expected lines have
    // to be built from it at run time.
    const std::string strCwd = std::filesystem::current_path().string();
    CProject one = CProject::MakeEmpty();
    AddExpression(one, "sine", "sin(%x)");
    CProject two = CProject::MakeEmpty();
    AddExpression(two, "a", "1");
    AddExpression(two, "b", "2", kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    AddExpression(two, "c", "3");
    // The project is held by reference, so one and two must outlive the cases. Without nBytes the
    // line leaves out the size in brackets.
    struct CCase {
        const CProject& project;
        CProjectSettings settings;
        std::optional<std::uint64_t> nBytes;
        std::string strLine;
    };
    // The counts are worked out from the range and the included formulae, while the byte count is
    // printed as given: 0 to 256 by 1 is 256 values whatever nBytes says. Dot parts of a path are
    // resolved, so /a/./b/../sine.dat becomes /a/sine.dat. Counts of one take the singular, and
    // thousands are separated by commas.
    const CCase cases[] = {
        {one, Settings(kFormatAsm, "/home/me/tables/sine.inc", "0", "256", "1"), 2416,
         "Wrote 256 values (2,416 bytes) to /home/me/tables/sine.inc"},
        {one, Settings(kFormatRaw, "out/sine.dat", "0", "1", "1"), 1,
         "Wrote 1 value (1 byte) to " + strCwd + "/out/sine.dat"},
        {one, Settings(kFormatRaw, "/a/./b/../sine.dat", "0", "2000000", "1"), std::nullopt,
         "Wrote 2,000,000 values to /a/sine.dat"},
        // X = 10, 7, 4, 1; two formulae included.
        {two, Settings(kFormatAsmLf, "/t/x.inc", "10", "0", "-3"), 1234567,
         "Wrote 8 values (1,234,567 bytes) to /t/x.inc"},
        {one, Settings(kFormatPov, "/home/me/anim/frame.pov", "0", "11", "1"), std::nullopt,
         "Wrote 11 frames, frame00000.pov to frame00010.pov, in /home/me/anim"},
        // X = 3, 8, 13, 18; a name without a known extension gets ".pov".
        {one, Settings(kFormatPov, "/anim/f", "3", "20", "5"), std::nullopt,
         "Wrote 4 frames, f00003.pov to f00018.pov, in /anim"},
        {one, Settings(kFormatPov, "scene.POV", "7", "8", "1"), std::nullopt,
         "Wrote 1 frame, scene00007.POV, in " + strCwd},
        {one, Settings(kFormatNone, "/t/x.inc", "0", "10", "1"), std::nullopt,
         "Wrote nothing: no output format is chosen"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.strLine);
        EXPECT_EQ(FormatRunSummary(c.project, c.settings, c.nBytes), c.strLine);
    }
}

TEST(RunSummary, CountsWhatTheRunWrites) {
    // Raw words: the file holds two bytes for every value counted.
    CTempDir temp;
    // Two of the three formulae are included, so each X adds two values, or four bytes. If c were
    // counted by mistake, the file would be shorter than expected.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x");
    AddExpression(project, "b", "+(%a, 1)");
    AddExpression(project, "c", "0", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
    struct CRange {
        const char *pszStart, *pszEnd, *pszStep;
    };
    // The ranges have 256, 6, 15 and 1 X. For example, 5 to -7 by -2 gives 5, 3, 1, -1, -3, -5, so
    // 12 values and 24 bytes; -3 to 100 by 7 ends at 95. A step longer than the range still gives
    // its start.
    for (const CRange& range : {CRange{"0", "256", "1"}, CRange{"5", "-7", "-2"},
                                CRange{"-3", "100", "7"}, CRange{"0", "1", "1000"}}) {
        SCOPED_TRACE(std::string(range.pszStart) + " " + range.pszEnd + " " + range.pszStep);
        const CProjectSettings settings =
            Settings(kFormatRaw, temp.Path("out.dat"), range.pszStart, range.pszEnd, range.pszStep);
        // Run returns a notice only when it fails. Every range writes to the same out.dat, so
        // after a failure the size below could be that of the previous range's file.
        ASSERT_FALSE(CGenerationRun(project, settings, nullptr).Run().has_value());
        EXPECT_EQ(static_cast<std::int64_t>(ReadBytes(temp.Path("out.dat")).size()),
                  2 * CountRunValues(project, settings));
    }
}

// The misfits of a run, counted by the run itself, by each formula's
// signedness, with those of the other: a byte cosine of amplitude 150 has 88
// values beyond -128 to 127 (127 below 0), the first at X = 0 and, in a
// falling range, at X = 255; a word formula beside it fits. At X = 128 it is
// -150, which no byte holds. A byte of 100 to 255 fits unsigned, and of 100
// to 399 has 272 values that a signed byte does not hold (144 an unsigned
// one); one of -10 to 289 has 162 (44). Frames and no format count none.
TEST(RunSummary, TheRunCountsTheValuesThatDoNotFitAndTheLineSaysSo) {
    CTempDir temp;
    CProject cosine = CProject::MakeEmpty();
    AddExpression(cosine, "cosine", "*(150, cos(*(%x, /(%pi, 128))))", kDataSizeByte);
    AddExpression(cosine, "wide", "*(100, %x)", kDataSizeWord);
    AddExpression(cosine, "off", "1000", kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    CProject ramps = CProject::MakeEmpty();
    AddExpression(ramps, "high", "+(%x, 100)", kDataSizeByte);
    AddExpression(ramps, "wider", "-(%x, 10)", kDataSizeByte);
    CProject high = CProject::MakeEmpty();
    AddExpression(high, "high", "+(%x, 100)", kDataSizeByte);
    CProject unsignedHigh = CProject::MakeEmpty();
    AddExpression(unsignedHigh, "high", "+(%x, 100)", kDataSizeByte).m_bSigned = false;
    const std::string strOutput = temp.Path("cos.raw");
    struct CCase {
        CProject& project;
        int nFormat;
        const char *pszStart, *pszEnd, *pszStep;
        std::vector<CFormulaMisfits> misfits;
        std::string strEnd;
    };
    // The misfits are counted by each formula's rule (signed unless it says
    // otherwise), and by the same rule with the other signedness: 150
    // cos(x pi / 128) is below 0 from X = 65 to 191.
    const CCase cases[] = {
        {cosine,
         kFormatRaw,
         "0",
         "256",
         "1",
         {{0, 88, 0, false, 127}, {1, 0, 0, false, 0}},
         "; 88 do not fit a signed byte (first at X = 0)"},
        {cosine,
         kFormatAsm,
         "255",
         "-1",
         "-1",
         {{0, 88, 255, false, 127}, {1, 0, 0, false, 0}},
         "; 88 do not fit a signed byte (first at X = 255)"},
        {cosine,
         kFormatRaw,
         "128",
         "129",
         "1",
         {{0, 1, 128, false, 1}, {1, 0, 0, false, 0}},
         "; 1 does not fit a signed byte (first at X = 128)"},
        {cosine, kFormatRaw, "64", "65", "1", {{0, 0, 0, false, 0}, {1, 0, 0, false, 0}}, ""},
        // high goes beyond 127 from X = 28, wider from X = 138, and below 0
        // before X = 10.
        {ramps,
         kFormatAsmLf,
         "0",
         "156",
         "1",
         {{0, 128, 28, false, 0}, {1, 18, 138, false, 10}},
         "; 146 do not fit a signed byte (first at X = 28)"},
        {ramps,
         kFormatRaw,
         "0",
         "300",
         "1",
         {{0, 272, 28, false, 144}, {1, 162, 138, false, 44}},
         "; 434 do not fit a signed byte (first at X = 28)"},
        {high,
         kFormatRaw,
         "0",
         "156",
         "1",
         {{0, 128, 28, false, 0}},
         "; 128 do not fit a signed byte (first at X = 28); they all fit unsigned: set Unsigned"},
        {unsignedHigh, kFormatRaw, "0", "156", "1", {{0, 0, 0, true, 128}}, ""},
        {unsignedHigh,
         kFormatRaw,
         "0",
         "157",
         "1",
         {{0, 1, 156, true, 129}},
         "; 1 does not fit an unsigned byte (first at X = 156)"},
        {cosine, kFormatPov, "0", "2", "1", {}, ""},
        {cosine, kFormatNone, "0", "256", "1", {}, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFormat) + " from " + c.pszStart);
        const CProjectSettings settings =
            Settings(c.nFormat, strOutput, c.pszStart, c.pszEnd, c.pszStep);
        CGenerationRun run(c.project, settings, nullptr);
        run.SetParallelism({4, 16, 8});  // chunks of 16 X, on four threads
        ASSERT_EQ(run.Run(), std::nullopt);
        EXPECT_EQ(run.GetMisfits(), c.misfits);
        EXPECT_EQ(FormatRunSummary(c.project, settings, 1, run.GetMisfits()),
                  FormatRunSummary(c.project, settings, 1) + c.strEnd);
        EXPECT_EQ(DescribeMisfits(c.project, settings, run.GetMisfits()),
                  c.strEnd.empty() ? "" : c.strEnd.substr(2));
    }
}

TEST(RunSummary, MisfitsOfSeveralSizesAreToldTogether) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "300", kDataSizeByte);
    AddExpression(project, "b", "70000", kDataSizeWord);
    AddExpression(project, "c", "1", kDataSizeByte);
    const CProjectSettings settings = Settings(kFormatRaw, "x", "0", "2000", "1");
    EXPECT_EQ(DescribeMisfits(project, settings,
                              {{0, 1500, 7, false, 1}, {1, 500, 3, false, 1}, {2, 0, 0, false, 0}}),
              "2,000 do not fit their integer types (first at X = 3)");
    EXPECT_EQ(DescribeMisfits(project, settings, {{0, 0, 0, false, 0}, {1, 2, 9, false, 2}}),
              "2 do not fit a signed word (first at X = 9)");
    // Every one fits the other signedness, in one formula and in two.
    EXPECT_EQ(DescribeMisfits(project, settings, {{0, 0, 0, false, 0}, {1, 2, 9, true, 0}}),
              "2 do not fit an unsigned word (first at X = 9); they all fit signed: set Signed");
    EXPECT_EQ(DescribeMisfits(project, settings, {{0, 1, 4, false, 0}, {2, 2, 9, false, 0}}),
              "3 do not fit a signed byte (first at X = 4); they all fit unsigned: set Unsigned");
    // Of two signednesses, no one choice holds them all.
    EXPECT_EQ(DescribeMisfits(project, settings, {{0, 1, 4, true, 0}, {2, 2, 9, false, 0}}),
              "3 do not fit their integer types (first at X = 4)");
    project.m_formulas[1]->m_nBits = 12;
    EXPECT_EQ(DescribeMisfits(project, settings, {{1, 1, 9, false, 1}}),
              "1 does not fit a signed 12-bit word (first at X = 9)");
    project.m_formulas[1]->m_nDataSize = 7;  // only a damaged file has it
    EXPECT_EQ(DescribeMisfits(project, settings, {{1, 2, 9, false, 2}}),
              "2 do not fit data size 7 (first at X = 9)");
}

// After a failed run, the line says what became of the file.
TEST(RunSummary, AFailedRunTellsWhatBecameOfTheOutputFile) {
    CTempDir temp;
    // This file must exist beforehand, since the text depends on it: an existing file was left as
    // it was, a missing one was not written.
    WriteBytes(temp.Path("sine.raw"), "kept");
    // An output path that ends in a slash has no file name to show, so the text speaks of the
    // output file instead. Frames and no format give an empty text.
    const struct {
        int nFormat;
        std::string strOutput;
        bool bIncomplete;
        std::string strLine;
    } cases[] = {
        {kFormatRaw, temp.Path("sine.raw"), false, "sine.raw left as it was"},
        {kFormatAsmLf, temp.Path("new.inc"), false, "no new.inc written"},
        {kFormatAsm, temp.Path("sine.raw"), true,
         "sine.raw is incomplete (it could only be written in place)"},
        {kFormatAsm, temp.Path("") + "/", false, "the output file left as it was"},
        {kFormatPov, temp.Path("sine.raw"), false, ""},
        {kFormatNone, temp.Path("sine.raw"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strLine);
        EXPECT_EQ(DescribeOutputAfterFailure(Settings(c.nFormat, c.strOutput, "0", "1", "1"),
                                             c.bIncomplete),
                  c.strLine);
    }
}

// No X is counted for a step of zero, for a start equal to the end, or for a step that leads away
// from the end, whether the range rises or falls. Without these checks a count by division would
// divide by zero or go negative.
TEST(RunSummary, ARangeTheRunRefusesCountsNoValue) {
    for (const CProjectSettings& settings :
         {Settings(kFormatRaw, "x", "0", "10", "0"), Settings(kFormatRaw, "x", "5", "5", "1"),
          Settings(kFormatRaw, "x", "0", "10", "-1"), Settings(kFormatRaw, "x", "10", "0", "1")}) {
        EXPECT_EQ(CountRangeX(settings), 0u);
    }
    // The widest range of 32-bit X.
    EXPECT_EQ(CountRangeX(Settings(kFormatRaw, "x", "-2147483648", "2147483647", "1")),
              4294967295ULL);
}

}  // namespace
