// The line that tells what a successful run wrote: its counts against what
// the run really writes, the absolute paths and the frame file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "generate/generation_run.h"
#include "generate/run_summary.h"
#include "generate/value_series.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

CProjectSettings Settings(int nFormat, std::string strOutput, std::string strStart,
                          std::string strEnd, std::string strStep) {
    return {.m_nFormat = nFormat,
            .m_strOutputFile = std::move(strOutput),
            .m_strRangeStart = std::move(strStart),
            .m_strRangeEnd = std::move(strEnd),
            .m_strRangeStep = std::move(strStep)};
}

TEST(RunSummary, TellsTheValuesOrFramesWrittenWithTheAbsolutePath) {
    const std::string strCwd = std::filesystem::current_path().string();
    CProject one = CProject::MakeEmpty();
    AddExpression(one, "sine", "sin(%x)");
    CProject two = CProject::MakeEmpty();
    AddExpression(two, "a", "1");
    AddExpression(two, "b", "2", kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    AddExpression(two, "c", "3");
    struct CCase {
        const CProject& project;
        CProjectSettings settings;
        std::optional<std::uint64_t> nBytes;
        std::string strLine;
    };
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
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x");
    AddExpression(project, "b", "+(%a, 1)");
    AddExpression(project, "c", "0", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
    struct CRange {
        const char *pszStart, *pszEnd, *pszStep;
    };
    for (const CRange& range : {CRange{"0", "256", "1"}, CRange{"5", "-7", "-2"},
                                CRange{"-3", "100", "7"}, CRange{"0", "1", "1000"}}) {
        SCOPED_TRACE(std::string(range.pszStart) + " " + range.pszEnd + " " + range.pszStep);
        const CProjectSettings settings =
            Settings(kFormatRaw, temp.Path("out.dat"), range.pszStart, range.pszEnd, range.pszStep);
        ASSERT_FALSE(CGenerationRun(project, settings, nullptr).Run().has_value());
        EXPECT_EQ(static_cast<std::int64_t>(ReadBytes(temp.Path("out.dat")).size()),
                  2 * CountRunValues(project, settings));
    }
}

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
