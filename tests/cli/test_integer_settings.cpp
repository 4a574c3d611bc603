// serivox-gen with formulae that say how their integers are written: the
// warning of an export that writes values that do not fit, and the accuracy
// figures of --check.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// A byte table from 1 to 255: 128 + 127 sin(x pi / 128).
constexpr const char* kByteTable = "+(128, *(127, sin(*(%x, /(%pi, 128)))))";

// The fields of the line of formula strName in a --check table.
std::vector<std::string> CheckRow(const std::string& strTable, const std::string& strName) {
    // The table is read line by line and the first row whose first field is strName wins, so a
    // title or another formula's row is passed over.
    std::istringstream lines(strTable);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can only match at the start of the line. The tab
        // makes the name match whole: "sine" does not find the row of "sine_u8".
        if (line.rfind(strName + "\t", 0) == 0) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) {
                fields.push_back(cell);
            }
            return fields;
        }
    }
    // No such row gives an empty vector, so callers check the size before they index it.
    return {};
}

TEST(IntegerSettingsTool, AnExportOfValuesThatDoNotFitWarnsAndSucceeds) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "sine_u8", kByteTable, kDataSizeByte);
    SaveProject(dir.Path() / "t.svx", project, MakeSettings(kFormatRaw, "t.raw", "0", "256"));
    // The sine is 0 or more for X from 0 to 128, so 129 of the 256 values reach 128, one more than
    // a signed byte holds. X = 0 gives exactly 128, hence the first misfit that the warning names.
    std::uint64_t nAbove = 0;
    for (int x = 0; x < 256; ++x) {
        nAbove += 128 + 127 * std::sin(x * (3.141592653589793 / 128)) >= 128 ? 1 : 0;
    }
    const CToolResult result = RunTool({"-f", "c", "-o", "sine_u8.h", "t.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 0);
    // The whole of standard error is compared, so a second message would fail the test too.
    EXPECT_EQ(result.strErr, "serivox-gen: warning: sine_u8.h holds 256 values; " +
                                 std::to_string(nAbove) +
                                 " do not fit a signed byte (first at X = 0); they all fit "
                                 "unsigned: set Unsigned\n");
    // The warning changes nothing in the output: the array keeps the signed type that the formula
    // asks for.
    EXPECT_NE(ReadBytes(dir.Path() / "sine_u8.h").find("static const int8_t sine_u8[256]"),
              std::string::npos);

    // Overridden for one run, and set in the project: no warning, and the
    // type is unsigned.
    const CToolResult overridden =
        RunTool({"-f", "c", "--unsigned", "-o", "over.h", "t.svx"}, dir.Path());
    EXPECT_EQ(overridden.nExit, 0);
    EXPECT_EQ(overridden.strErr, "");
    // This changes only the project in memory, so it is saved again under another name for the
    // runs below.
    project.m_formulas[0]->m_bSigned = false;
    SaveProject(dir.Path() / "u.svx", project, MakeSettings(kFormatRaw, "t.raw", "0", "256"));
    for (const char* pszFormat : {"c", "rust", "vhdl", "mem", "csv", "ihex", "raw"}) {
        const CToolResult set = RunTool({"-f", pszFormat, "-o", "set.out", "u.svx"}, dir.Path());
        EXPECT_EQ(set.nExit, 0) << pszFormat;
        EXPECT_EQ(set.strErr, "") << pszFormat;
    }
    const CToolResult header = RunTool({"-f", "c", "-o", "set.h", "u.svx"}, dir.Path());
    ASSERT_EQ(header.nExit, 0);
    EXPECT_NE(ReadBytes(dir.Path() / "set.h").find("static const uint8_t sine_u8[256]"),
              std::string::npos);
}

TEST(IntegerSettingsTool, CheckPrintsTheAccuracyOfATruncatedAndARoundedSine) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    const std::string strSine = "*(127, sin(*(%x, /(%pi, 128))))";
    AddExpression(project, "truncated", strSine, kDataSizeByte);
    // Both formulae compute the same values and differ in the rounding alone, so any difference
    // between their rows comes from it.
    AddExpression(project, "rounded", strSine, kDataSizeByte).m_eRounding = ERounding::Nearest;
    SaveProject(dir.Path() / "t.svx", project, MakeSettings(kFormatRaw, "t.raw", "0", "256"));
    const CToolResult result = RunTool({"--check", "t.svx"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    const std::vector<std::string> truncated = CheckRow(result.strOut, "truncated");
    const std::vector<std::string> rounded = CheckRow(result.strOut, "rounded");
    // Fields up to index 11 are read below, so a missing or short row has to stop the test here.
    ASSERT_EQ(truncated.size(), 12u) << result.strOut;
    ASSERT_EQ(rounded.size(), 12u) << result.strOut;
    // max error, its X, RMS error, monotonic
    EXPECT_LT(std::stod(truncated[8]), 1.0);
    // At X = 5 the formula gives about 15.55: truncated to 15 it is off by 0.55, rounded to 16 by
    // 0.45.
    EXPECT_GT(std::stod(truncated[8]), 0.5);
    EXPECT_LE(std::stod(rounded[8]), 0.5);
    EXPECT_LT(std::stod(rounded[10]), std::stod(truncated[10]));
    // The sine rises and falls within the range, so "yes" does not mean that the values run in one
    // direction only.
    EXPECT_EQ(truncated[11], "yes");
    EXPECT_EQ(rounded[11], "yes");
}

TEST(IntegerSettingsTool, TheListingShowsSettingsThatAreNotTheDefaults) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "plain", "%x", kDataSizeByte);
    // Every integer setting differs from its default here, so each column of the integers line is
    // seen with another value.
    CFormula& set = AddExpression(project, "set", "%x", kDataSizeWord);
    set.m_bSigned = false;
    set.m_nBits = 12;
    set.m_eOverflow = EOverflow::Saturate;
    set.m_eRounding = ERounding::Down;
    // One changed setting is enough for an integers line, which then spells out the defaults of
    // the others as well.
    CFormula& rounded = AddExpression(project, "rounded", "%x", kDataSizeWord);
    rounded.m_eRounding = ERounding::Nearest;
    SaveProject(dir.Path() / "t.svx", project, MakeSettings(kFormatRaw, "t.raw", "0", "4"));
    const CToolResult result = RunTool({"--list", "t.svx"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    // Only the part before the format line is compared. The formula "plain" has no integers line,
    // and the number in such a line repeats that of its formula.
    EXPECT_EQ(result.strOut.substr(0, result.strOut.find("format\t")),
              "formula\t1\tplain\texpression\tincluded\tbyte\tlittle-endian\t%x\n"
              "formula\t2\tset\texpression\tincluded\tword\tlittle-endian\t%x\n"
              "integers\t2\tunsigned\t12 bits\tsaturate\tdown\n"
              "formula\t3\trounded\texpression\tincluded\tword\tlittle-endian\t%x\n"
              "integers\t3\tsigned\tall bits\twrap\tnearest\n");
}

}  // namespace
