// --check: the fit of every included formula and its exit status; -f c: the
// C header, where it goes, its options, and what refuses it.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/report.h"
#include "generate/value_fit.h"
#include "model/text.h"
#include "project_builder.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// Tests here save a small project into a temporary folder, run the tool with that folder as its
// working directory, and compare the exit status, both output streams and the files left behind.
// Expected figures for the wave come from a CFitTally fed in the test itself, while the caret
// layout is tested by calling FormatFormulaFailures directly, without starting the tool. Within a
// test the order of runs matters, since a later run finds the files of an earlier one. This
// formula completes one period in 256 steps of X and swings between -200 and 200, beyond a signed
// byte at both ends.
constexpr const char* kWave = "*(200, sin(*(%x, /(%pi, 128))))";

// The temporary folder belongs to the fixture object, so one test never sees the files of another.
// Command lines can name files relatively because RunTool is given this folder.
class CheckTest : public ::testing::Test {
protected:
    // Saves the three formulae over X = 0 to 255, the end value 256 being excluded. The default
    // output lies in a folder "out" that is not created here, so a test can tell from its absence
    // that nothing was written.
    void SaveWith(const std::string& strWaveText, const std::string& strOutput = "out/data.inc") {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "Wave", strWaveText, kDataSizeByte);
        // The last argument leaves this formula out of the output. It would reach 255000 in a
        // byte, so counting it by mistake would turn an exit status of 0 into 3.
        AddExpression(project, "Hidden", "*(%x, 1000)", kDataSizeByte,
                      kByteOrderLeastSignificantFirst, false);
        // Runs from -100 to 155, which fits a signed word; read unsigned, the values at X = 0 to
        // 99 do not fit.
        AddExpression(project, "Ramp", "-(%x, 100)", kDataSizeWord);
        SaveProject(Svx(), project, MakeSettings(kFormatAsm, strOutput, "0", "256"));
    }
    fs::path Svx() const { return m_dir.Path() / "check.svx"; }

    CTempDir m_dir;
};

TEST_F(CheckTest, ReportsTheFitOfTheIncludedFormulaeAndExitsThreeOnAMisfit) {
    SaveWith(kWave);
    // A misfit is a finding and not an error: the table goes to standard output, the error stream
    // stays empty, and the status is 3 instead of 1.
    const CToolResult result = RunTool({"--check", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 3) << result.strErr;
    EXPECT_EQ(result.strErr, "");

    // The same counts as the core's tally of the same values.
    CFitTally wave(kDataSizeByte, false);
    for (int x = 0; x < 256; ++x) {
        // Multiplies by the finished quotient, in the order the formula does, so that rounding
        // cannot make the two tallies differ.
        wave.Add(x, 200 * std::sin(x * (3.141592653589793 / 128)));
    }
    // Stops the test here if nothing misfits, because the optional first misfit X is dereferenced
    // below.
    ASSERT_GT(wave.GetMisfitCount(), 0u);
    // The accuracy of the wrapped wave: the largest error is where 200
    // sin(...) is largest beyond 127 and wraps to the other end.
    const CAccuracy accuracy = wave.GetAccuracy();
    ASSERT_FALSE(accuracy.bMonotonic);
    std::string strMax;
    std::string strRms;
    AppendFixed(strMax, accuracy.dMaxError, 3);
    AppendFixed(strRms, accuracy.dRmsError, 3);
    // A wrapped 200 is written as -56, an error of 256. Clamping it to 127 would give only 73, so
    // this bound shows that the values were wrapped.
    EXPECT_GT(accuracy.dMaxError, 200.0);
    EXPECT_EQ(result.strOut,
              "formula\tsize\tcomputed min\tcomputed max\twritten min\twritten max\tnot "
              "fitting\tfirst X\tmax error (LSB)\tat X\tRMS error (LSB)\tmonotonic\n"
              "Wave\tbyte\t-200\t200\t" +
                  std::to_string(*wave.GetWrittenMin()) + "\t" +
                  std::to_string(*wave.GetWrittenMax()) + "\t" +
                  std::to_string(wave.GetMisfitCount()) + "\t" +
                  std::to_string(*wave.GetFirstMisfitX()) + "\t" + strMax + "\t" +
                  std::to_string(accuracy.nMaxX) + "\t" + strRms +
                  "\tno (X = " + std::to_string(accuracy.nFirstUnorderedX) +
                  ")\n"
                  "Ramp\tword\t-100\t155\t-100\t155\t0\t-\t0.000\t0\t0.000\tyes\n");
    EXPECT_FALSE(fs::exists(m_dir.Path() / "out")) << "--check writes nothing";

    // Read unsigned, Ramp's negative values do not fit.
    const CToolResult unsignedView = RunTool({"--check", "--unsigned", "check.svx"}, m_dir.Path());
    EXPECT_EQ(unsignedView.nExit, 3);
    // -1 at X = 99 wraps to 65535, the written maximum, and X = 100 gives 0, the written minimum.
    // The 100 misfits start at X = 0.
    EXPECT_NE(unsignedView.strOut.find("Ramp\tword\t-100\t155\t0\t65535\t100\t0\t"),
              std::string::npos)
        << unsignedView.strOut;
}

TEST_F(CheckTest, ExitsZeroWhenEveryValueFitsAndOneOnARunError) {
    SaveWith("*(127, sin(*(%x, /(%pi, 128))))");
    CToolResult result = RunTool({"--check", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;

    // Because the end is excluded, 5:5 holds no X at all, which is an error of the run and not a
    // result of the check.
    result = RunTool({"--check", "-r", "5:5", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr.rfind("Range Error...\n", 0), 0u) << result.strErr;

    // The divisor X - 3 is zero at X = 3. Ramp could still be computed, yet no partial table may
    // appear.
    SaveWith("/(1, -(%x, 3))");
    result = RunTool({"--check", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    // The failing part is the whole text of 14 characters, hence one caret and 13 tildes.
    EXPECT_EQ(result.strErr,
              "Wave: fails at X = 3: Divide by zero error! /(1, -(%x, 3))\n"
              "  /(1, -(%x, 3))\n"
              "  ^" +
                  std::string(13, '~') + "\n");
}

// Each formula that fails, with a caret line under the part of its text that
// fails; the generation run's own report stays the box it always was.
TEST_F(CheckTest, ShowsEachFailingFormulaWithACaretUnderThePartThatFails) {
    CProject project = CProject::MakeEmpty();
    // The comma after %pi is missing, so "%pi 128" is taken as one reference. It starts 19
    // characters into the text, and the indent of two puts the caret after 21 spaces.
    AddExpression(project, "Formula_1", "*(127, sin(*(%x, /(%pi 128))))", kDataSizeByte);
    AddExpression(project, "Ramp", "%x", kDataSizeByte);
    // The missing bracket is reported one place past the end of the text. The tab is shown as a
    // single space in the quoted line, which keeps the caret in its column.
    AddExpression(project, "Tail", "+(%ramp,\t1", kDataSizeByte);
    // The range starts at 5, so that is the X at which both failures are reported.
    SaveProject(m_dir.Path() / "broken.svx", project, MakeSettings(kFormatAsm, "o.inc", "5", "9"));

    const CToolResult check = RunTool({"--check", "broken.svx"}, m_dir.Path());
    EXPECT_EQ(check.nExit, 1);
    EXPECT_EQ(check.strOut, "");
    EXPECT_EQ(check.strErr,
              "Formula_1: fails at X = 5: Reference to either a) an unexisting formula, or b) a "
              "later formula: %pi 128\n"
              "  *(127, sin(*(%x, /(%pi 128))))\n"
              "                     ^~~~~~~\n"
              "Tail: fails at X = 5: Close bracket ')' missing: +(%ramp,\t1\n"
              "  +(%ramp, 1\n"
              "            ^\n");

    const CToolResult generated = RunTool({"broken.svx"}, m_dir.Path());
    EXPECT_EQ(generated.nExit, 1);
    EXPECT_EQ(generated.strErr.rfind("Calculation error...\n", 0), 0u) << generated.strErr;
}

// The caret stands under the part that fails also where the text holds
// characters of several bytes, and in a text too long to show whole, which
// is shown around that part.
TEST(FormulaFailureReport, TheCaretStandsUnderThePartThatFails) {
    // Puts 4502 characters before the failing part, far more than the quoted line may hold.
    std::string strLong = "+(";
    for (int i = 0; i < 1500; ++i) {
        strLong += "1, ";
    }
    strLong += "%bad)";
    const struct {
        std::string strText;
        std::string strPart;
        bool bCut;
    } cases[] = {
        {"+(\xC3\xA9t\xC3\xA9, %bad)", "%bad", false},
        {"sin(\t%bad)", "%bad", false},
        {"+(\x1b[2J1, \x7f, %bad)", "%bad", false},
        {strLong, "%bad", true},
    };
    // On a terminal a control character is its escape, as wide as shown.
    for (const bool bEscape : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.strText.substr(0, 40) + (bEscape ? ", escaped" : ""));
            CProject project = CProject::MakeEmpty();
            AddExpression(project, "f", c.strText);
            // The span is given in bytes, while the caret is placed by columns. In the first case
            // %bad starts at byte 9 but at column 7, since two of the letters before it take two
            // bytes each.
            const std::size_t nBegin = c.strText.find(c.strPart);
            const std::string text = FormatFormulaFailures(
                project,
                {{0, 0,
                  "Reference to either a) an unexisting formula, or b) a later "
                  "formula:\n%bad",
                  CTextSpan{nBegin, c.strPart.size()}, true}},
                bEscape);
            // Skips the line break and the indent of two, so both extracted lines count their
            // columns from the start of the text.
            const std::size_t nLine = text.find("\n  ") + 3;
            const std::size_t nCaret = text.find("\n  ", nLine) + 3;
            const std::string line = text.substr(nLine, text.find('\n', nLine) - nLine);
            const std::string caret = text.substr(nCaret, text.find('\n', nCaret) - nCaret);
            EXPECT_EQ(line.rfind("...", 0) == 0, c.bCut) << line;
            EXPECT_LT(line.size(), 500u);
            // Columns, as a terminal shows them: a character of several bytes is one.
            const std::size_t nPart = line.find(c.strPart);
            ASSERT_NE(nPart, std::string::npos);
            std::size_t nColumn = 0;
            for (std::size_t i = 0; i < nPart; ++i) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character and add no column.
                nColumn += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
            }
            EXPECT_EQ(caret, std::string(nColumn, ' ') + "^~~~");
            EXPECT_EQ(line.find('\t'), std::string::npos);
            EXPECT_EQ(line.find('\x1b'), std::string::npos);
            if (c.strText.find('\x1b') != std::string::npos) {
                // Escaped, the text after "+(" starts at index 2 with the control character
                // spelled out in four columns, which moves the caret right. Unescaped, that
                // spelling must not appear.
                EXPECT_EQ(line.find("\\x1b[2J1, \\x7f, %bad"), bEscape ? 2 : std::string::npos);
            }
        }
    }
}

// Frames cannot take a formula name that starts with a digit. --check writes
// nothing, yet in that format (the project's or -f's) it reports what the
// run that writes the frames reports.
TEST_F(CheckTest, MakesTheChecksOfTheFormatAsTheRunThatWritesItDoes) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Ramp", "%x", kDataSizeByte);
    // The valid Ramp comes first, so the refused name is not that of the first formula.
    AddExpression(project, "9Lives", "+(%ramp, 1)", kDataSizeWord);
    SaveProject(m_dir.Path() / "digit.svx", project, MakeSettings(kFormatPov, "f.pov", "0", "100"));

    const CToolResult check = RunTool({"--check", "digit.svx"}, m_dir.Path());
    EXPECT_EQ(check.nExit, 1);
    EXPECT_EQ(check.strOut, "");
    EXPECT_NE(check.strErr.find("Cannot save a formula name starting with a number to a POV file!"),
              std::string::npos)
        << check.strErr;
    // Choosing the format on the command line must give the same report as having it in the
    // project.
    EXPECT_EQ(RunTool({"--check", "-f", "3", "digit.svx"}, m_dir.Path()).strErr, check.strErr);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "f00000.pov")) << "--check writes no frame";

    // The raw format has no such rule for names, so the same project passes: X = 0 to 99 gives 1
    // to 100.
    const CToolResult raw = RunTool({"--check", "-f", "raw", "digit.svx"}, m_dir.Path());
    EXPECT_EQ(raw.nExit, 0) << raw.strErr;
    EXPECT_NE(raw.strOut.find("9Lives\tword\t1\t100\t"), std::string::npos) << raw.strOut;

    // This run has to come last, because it leaves the frame whose absence was tested above.
    const CToolResult generated = RunTool({"digit.svx"}, m_dir.Path());
    EXPECT_EQ(generated.nExit, 1);
    EXPECT_EQ(generated.strErr, check.strErr);
    EXPECT_TRUE(fs::exists(m_dir.Path() / "f00000.pov")) << "the run that writes does write";
}

TEST_F(CheckTest, CHeaderGoesBesideTheOutputFileOrWhereMinusOSays) {
    SaveWith(kWave);
    // The header is expected in the folder of the project's output file, so that folder must exist
    // before the run.
    fs::create_directory(m_dir.Path() / "out");
    CToolResult result = RunTool({"-f", "c", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    // The name data.inc gives both the header's name, with its extension replaced, and the guard
    // DATA_H.
    const std::string header = ReadBytes(m_dir.Path() / "out" / "data.h");
    EXPECT_NE(header.find("from check.svx\n"), std::string::npos) << header;
    EXPECT_NE(header.find("#ifndef DATA_H\n"), std::string::npos);
    EXPECT_NE(header.find("static const int8_t Wave[256] = {\n"), std::string::npos);
    EXPECT_NE(header.find("static const int16_t Ramp[256] = {\n"), std::string::npos);
    EXPECT_EQ(header.find("Hidden"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "out" / "data.inc")) << "no data file";

    result =
        RunTool({"--format=c", "-o", "t.h", "--unsigned", "--saturate", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    const std::string clamped = ReadBytes(m_dir.Path() / "t.h");
    const std::size_t nArrays = clamped.find("static const uint8_t Wave[256] = {\n");
    // The search starts at the first array, so a hyphen in the text above it does not count.
    ASSERT_NE(nArrays, std::string::npos);
    // Clamped at 0 instead of wrapped: no negative value, and 200 stays.
    EXPECT_EQ(clamped.find('-', nArrays), std::string::npos);
    EXPECT_NE(clamped.find(" 200,", nArrays), std::string::npos);
    EXPECT_NE(clamped.find(" * Values beyond a type's limits are clamped to them.\n"),
              std::string::npos);

    // With Overwrite off an existing header stays.
    result = RunTool({"-f", "c", "-o", "t.h", "--no-overwrite", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr.rfind("File Error...\n", 0), 0u) << result.strErr;
    EXPECT_EQ(ReadBytes(m_dir.Path() / "t.h"), clamped);
}

TEST_F(CheckTest, CHeaderRefusesANameThatIsNoCNameAndWritesNothingAfterAnError) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "3", "%x", kDataSizeByte);  // as a version 1.0 import names it
    SaveProject(Svx(), project, MakeSettings(kFormatAsm, "data.inc", "0", "4"));
    CToolResult result = RunTool({"-f", "c", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr,
              "C Header Error...\nThe formula name '3' cannot name a C array: a C name starts "
              "with a letter or an underscore and holds only letters, digits and "
              "underscores.\nRename the formula to export it.\n");
    EXPECT_FALSE(fs::exists(m_dir.Path() / "data.h"));

    // Replaces the project of the first half and puts the output straight into the temporary
    // folder. The values at X = 0 to 2 can be computed before X = 3 fails, yet no partial header
    // may remain.
    SaveWith("/(1, -(%x, 3))", "data.inc");
    result = RunTool({"-f", "c", "check.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr.rfind("Calculation error...\n", 0), 0u) << result.strErr;
    EXPECT_FALSE(fs::exists(m_dir.Path() / "data.h"));
}

}  // namespace
