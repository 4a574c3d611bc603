// Whole generation runs: the files they leave and the one box they return.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "generate/generation_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// Records what a run reports while it is going, so a test can compare whole sequences once Run has
// returned. Positions, texts and X values are each kept in the order they came, and the state of
// the input files is folded into one flag. A test passes the observer in through RunProject and
// reads the fields afterwards, so it must outlive that call.
class CRecordingObserver : public IGenerationObserver {
public:
    void OnProgressPosition(int nPosition) override { m_positions.push_back(nPosition); }
    void OnProgressText(const std::string& strText) override { m_texts.push_back(strText); }
    // Returns true at each X, and the runs that use this observer go through their whole range.
    // The project is seen here in the middle of a run, the one moment a test can look at the input
    // files while they should still be open.
    bool OnEndOfX(std::int32_t x, const CProject& project) override {
        m_xs.push_back(x);
        for (const auto& pFormula : project.m_formulas) {
            // A running AND: one input file found closed at one X leaves the flag false for the
            // rest of the run. Expressions have no file and pass. Whether a formula is included
            // for output is not looked at, so excluded inputs must be open too.
            m_bInputsOpen = m_bInputsOpen && (pFormula->m_bIsFormula || pFormula->m_nInputFile > 0);
        }
        return true;
    }

    std::vector<int> m_positions;
    std::vector<std::string> m_texts;
    std::vector<std::int32_t> m_xs;
    // Starts true because it is only ever ANDed. It therefore says something only about a run that
    // reached the end of at least one X, which the tests reading it also show through computed
    // values or written bytes.
    bool m_bInputsOpen = true;
};

// The run object is a temporary and is gone on return; what remains is the notice, the project
// with its last values and error state, and the files. A test that needs OutputIncomplete or
// GetMisfits has to build its own CGenerationRun. An empty result means the run ended without a
// box to show.
std::optional<CNotice> RunProject(CProject& project, const CProjectSettings& settings,
                                  IGenerationObserver* pObserver = nullptr) {
    return CGenerationRun(project, settings, pObserver).Run();
}

// Expressions are checked as well: they hold 0 throughout, so no filter is needed. The name is
// printed to tell which formula was left open.
void ExpectNoInputOpen(const CProject& project) {
    for (const auto& pFormula : project.m_formulas) {
        EXPECT_EQ(pFormula->m_nInputFile, 0) << pFormula->m_strName;
    }
}

// The byte formulae a and b share one DB row although an excluded doubleword stands between them,
// so an excluded formula neither prints nor breaks a row. The word c starts a DW row of its own. X
// takes 0 and 1, giving two groups; the second format differs only in the newline that closes each
// group.
TEST(GenerationRun, AssemblyFormatsWriteTheBannerThenOneGroupOfRowsPerX) {
    const struct {
        int nFormat;
        std::string body;
    } cases[] = {
        {kFormatAsm, "\n\tDB\t00h, 00h\n\tDW\t0000h\n\tDB\t01h, 01h\n\tDW\t0001h"},
        {kFormatAsmLf, "\n\tDB\t00h, 00h\n\tDW\t0000h\n\n\tDB\t01h, 01h\n\tDW\t0001h\n"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string strOutput = dir.Path("data.inc");
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "%x", kDataSizeByte);
        AddExpression(project, "skipped", "7", kDataSizeDoubleWord, kByteOrderLeastSignificantFirst,
                      false);
        AddExpression(project, "b", "%x", kDataSizeByte);
        AddExpression(project, "c", "%x", kDataSizeWord);
        EXPECT_EQ(RunProject(project, MakeSettings(c.nFormat, strOutput, "0", "2", "1", false)),
                  std::nullopt)
            << project.m_strError;
        // The banner depends on the output path, which changes with each temporary directory, so
        // it is built by the same function the writer's header offers. Only the body is spelled
        // out by hand.
        EXPECT_EQ(ReadBytes(strOutput), BuildAsmBanner(strOutput) + c.body)
            << "format " << c.nFormat;
    }
}

TEST(GenerationRun, XRunsFromTheStartUpToButExcludingTheEnd) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // In the extreme cases the next X does not fit 32 bits. From kMin with step kMax, X goes to
    // -1, then to kMax - 1; one more step would overflow, so the run ends after three values. A
    // plain signed addition tested against the end afterwards would already be undefined there.
    const struct {
        std::int32_t nStart;
        std::int32_t nEnd;
        std::int32_t nStep;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {0, 10, 3, {0, 3, 6, 9}},
        {10, 0, -5, {10, 5}},
        {-2, 1, 1, {-2, -1, 0}},
        // Steps that would carry X past the 32-bit range end the run.
        {kMax - 2, kMax, 1, {kMax - 2, kMax - 1}},
        {kMax - 1, kMax, kMax, {kMax - 1}},
        {kMin + 2, kMin, -1, {kMin + 2, kMin + 1}},
        {kMin + 1, kMin, kMin, {kMin + 1}},
        {kMin, kMax, kMax, {kMin, -1, kMax - 1}},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string strOutput = dir.Path("x.raw");
        CProject project = CProject::MakeEmpty();
        CFormula& x = AddExpression(project, "x", "%x", kDataSizeDoubleWord);
        // Fixes the byte order that the decoding loop below relies on.
        x.m_nByteOrder = kByteOrderLeastSignificantFirst;
        CRecordingObserver observer;
        EXPECT_EQ(RunProject(project,
                             MakeSettings(kFormatRaw, strOutput, std::to_string(c.nStart),
                                          std::to_string(c.nEnd), std::to_string(c.nStep), false),
                             &observer),
                  std::nullopt)
            << project.m_strError;
        const std::string bytes = ReadBytes(strOutput);
        std::vector<std::int32_t> written;
        // Rebuilds each X from four bytes, least significant first, by starting at the highest
        // byte and shifting it up. FF FF FF FF becomes 0xFFFFFFFF and, after the cast, -1. Working
        // in unsigned keeps the shifts well defined, and doing it by hand makes the result
        // independent of the host's byte order.
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            std::uint32_t u = 0;
            for (int b = 3; b >= 0; --b) {
                u = u << 8 | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(b)]);
            }
            written.push_back(static_cast<std::int32_t>(u));
        }
        EXPECT_EQ(written, c.expected) << c.nStart << " to " << c.nEnd << " step " << c.nStep;
        // The observer is told of exactly the X values that were written, including the last one
        // before a step that would overflow.
        EXPECT_EQ(observer.m_xs, c.expected);
        // After the run a formula keeps the value from the last X computed, not from the end of
        // the range. The comparison is exact, since a double holds any 32-bit integer.
        EXPECT_EQ(x.m_dValue, c.expected.back());
    }
}

TEST(GenerationRun, ChecksInclusionFirstThenTheRangeWithTheLastMessageWinning) {
    const std::string kZeroStep = "Check the X range, you cannot have a step size of zero!";
    const std::string kSame =
        "Check the X range, the range start and end positions cannot be the same!";
    // The rows with several mistakes at once fix the order of the checks. With nothing included, 5
    // to 5 step 0 reports inclusion alone; with a formula included, the same range reports equal
    // ends rather than the zero step, because the later finding replaces the earlier one.
    const struct {
        bool bIncluded;
        const char* start;
        const char* end;
        const char* step;
        std::string caption;
        std::string text;
    } cases[] = {
        {false, "5", "5", "0", "Inclusion Error...",
         "There are no formulae included for output! I can't generate anything!"},
        {true, "0", "10", "0", "Range Error...", kZeroStep},
        {true, "5", "5", "0", "Range Error...", kSame},
        {true, "5", "5", "1", "Range Error...", kSame},
        {true, "0", "10", "-1", "Range Error...",
         "The step is negative for an increasing X range!"},
        {true, "10", "0", "2", "Range Error...", "The step is positive for a decreasing X range!"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string strOutput = dir.Path("never.raw");
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "1", kDataSizeByte, kByteOrderLeastSignificantFirst,
                      c.bIncluded);
        const auto notice =
            RunProject(project, MakeSettings(kFormatRaw, strOutput, c.start, c.end, c.step, false));
        EXPECT_EQ(notice, MakeWarning(c.caption, c.text));
        // A failing stat means the path does not exist. The directory is new for each case, so an
        // earlier case cannot have left the file there.
        struct stat st {};
        EXPECT_NE(::stat(strOutput.c_str(), &st), 0) << "nothing is created";
    }
}

TEST(GenerationRun, AnExistingOutputFileIsKeptWithoutOverwriteAndReplacedWithIt) {
    CTempDir dir;
    const std::string strOutput = dir.Path("old.raw");
    WriteBytes(strOutput, "precious");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    // X runs over 65, 66 and 67, and each is written as one raw byte, which gives the readable
    // result ABC. The last argument leaves overwriting off for the first run; the same settings
    // are then reused with only that option changed.
    CProjectSettings settings = MakeSettings(kFormatRaw, strOutput, "65", "68", "1", false);
    EXPECT_EQ(RunProject(project, settings),
              MakeWarning("File Error...",
                          "You have the 'Overwrite' option off and the output file already "
                          "exists:\n" +
                              strOutput));
    EXPECT_EQ(ReadBytes(strOutput), "precious");
    settings.m_bOverwrite = true;
    EXPECT_EQ(RunProject(project, settings), std::nullopt);
    EXPECT_EQ(ReadBytes(strOutput), "ABC");
}

TEST(GenerationRun, AnOutputFileThatCannotBeCreatedNamesTheErrorNumber) {
    CTempDir dir;
    // The directory named missing is never made, so creating the file fails with ENOENT. The
    // expected text takes the number from errno.h instead of a literal.
    const std::string strOutput = dir.Path("missing/dir.raw");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "1", kDataSizeByte);
    EXPECT_EQ(RunProject(project, MakeSettings(kFormatRaw, strOutput, "0", "1", "1", false)),
              MakeWarning("File Error...", "Error opening output file (err " +
                                               std::to_string(ENOENT) + "):\n" + strOutput));
}

// The output file keeps what it held (the frames too); the message ends
// with the output file text, in every format.
TEST(GenerationRun, AMissingInputFileLeavesTheOutputAsItWasAndNamesIt) {
    // The missing file belongs to the third formula, which is excluded from output, and comes
    // after an input that opens. This shows that excluded inputs are opened too, that the formula
    // number counts from 1 over the whole list, and that the input already open is closed again on
    // failure.
    for (int nFormat : {kFormatRaw, kFormatAsm, kFormatAsmLf, kFormatPov}) {
        CTempDir dir;
        const std::string strOutput = dir.Path("out.pov");
        WriteBytes(strOutput, "previous");
        WriteBytes(dir.Path("first.bin"), "1234");
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "first", dir.Path("first.bin"), kDataSizeByte,
                     kByteOrderMostSignificantFirst);
        AddExpression(project, "a", "1", kDataSizeByte);
        AddFileInput(project, "gone", dir.Path("gone.bin"), kDataSizeWord,
                     kByteOrderMostSignificantFirst, false);
        CProjectSettings settings = MakeSettings(nFormat, strOutput, "0", "4", "1", false);
        settings.m_bOverwrite = true;
        EXPECT_EQ(RunProject(project, settings),
                  MakeWarning("File Error...", "Cannot open input file for formula 3:\n" +
                                                   dir.Path("gone.bin") + "\n" + strOutput));
        ExpectNoInputOpen(project);
        EXPECT_EQ(ReadBytes(strOutput), "previous") << "format " << nFormat;
        // Comparing the whole directory also catches a leftover temporary file or a POV frame,
        // which a look at the output file alone would miss.
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"first.bin", "out.pov"}));
    }
}

// A name the system cannot take is refused by the run itself, so the window
// refuses it as serivox-gen does (only a crafted project file holds one).
TEST(GenerationRun, AFileNameHoldingANulByteIsRefusedBeforeAnyFileIsOpened) {
    using namespace std::string_literals;
    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), "1");
    // The s suffix is essential: without it the literal would end at its NUL and the name would
    // come out shortened. In the messages the NUL appears as a backslash and a zero, so the text
    // stays printable. A bad input name is reported by its formula number, with the output name on
    // the last line.
    const struct {
        std::string strOutput;
        std::string strInput;
        std::string expected;
    } cases[] = {
        {dir.Path("out.raw") + "\0.txt"s, dir.Path("in.bin"),
         "The output file name holds a NUL byte, which no file name can hold:\n" +
             dir.Path("out.raw") + "\\0.txt"},
        {dir.Path("out.raw"), dir.Path("in.bin") + "\0x"s,
         "The input file name of formula 2 holds a NUL byte, which no file name can hold:\n" +
             dir.Path("in.bin") + "\\0x\n" + dir.Path("out.raw")},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "%x", kDataSizeByte);
        AddFileInput(project, "in", c.strInput, kDataSizeByte);
        EXPECT_EQ(RunProject(project, MakeSettings(kFormatRaw, c.strOutput, "0", "2", "1", false)),
                  MakeWarning("File Error...", c.expected));
        // Both cases share one directory, so a file left by the first would show in the second. In
        // the second case the output name is valid, yet it is not created either.
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"in.bin"});
    }
}

// A table cut short at the failing X is of no use, and a build tool would
// take it for up to date: the file that was there stays byte for byte, in
// every format of one file (RunOutputEnding has the other endings).
TEST(GenerationRun, ACalculationErrorKeepsThePreviousOutputAndReportsTheEarlierValues) {
    // The root formula computes 4 - X under the square root: 1 at X = 3, 0 at X = 4 and -1 at X =
    // 5, where it fails. The report then lists X and the formulae already computed at that X, x
    // and double, and leaves out the one that comes after the failure.
    const std::string kReport =
        "An error has occured during the calculation of a formula. Details...\n\n------  "
        "Formula:  'root'  ------\nSquare root function called with argument less than "
        "zero!\nsqrt(-(4, %x))\n\nX = 5.000000\nx = 5.000000\ndouble = 10.000000";
    // The length is given because the text holds a NUL: twelve letters and spaces, the NUL and the
    // byte FF make 14. The last two bytes would reveal any handling of the old file as text.
    const std::string kPrevious = std::string("a good table\0\xFF", 14);
    for (const int nFormat : {kFormatRaw, kFormatAsm, kFormatAsmLf}) {
        SCOPED_TRACE("format " + std::to_string(nFormat));
        CTempDir dir;
        const std::string strOutput = dir.Path("calc.out");
        WriteBytes(strOutput, kPrevious);
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "x", "%x", kDataSizeByte);
        AddExpression(project, "double", "*(2, %x)", kDataSizeByte);
        CFormula& root = AddExpression(project, "root", "sqrt(-(4, %x))", kDataSizeByte);
        CFormula& later = AddExpression(project, "later", "+(%x, 100)", kDataSizeByte);
        const CProjectSettings settings = MakeSettings(nFormat, strOutput, "3", "10");
        // The run is kept in a variable here because its state is asked for after Run has
        // returned.
        CGenerationRun run(project, settings, nullptr);
        EXPECT_EQ(run.Run(), MakeWarning("Calculation error...", kReport));
        EXPECT_FALSE(run.OutputIncomplete());
        EXPECT_TRUE(run.GetMisfits().empty());
        EXPECT_EQ(ReadBytes(strOutput), kPrevious);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"calc.out"});
        // Root gave sqrt(0) = 0 at X = 4 and failed at X = 5; it holds 0 afterwards.
        EXPECT_EQ(root.m_dValue, 0.0);
        // The run stops at root for X = 5, so later still has 4 + 100 from the X before.
        EXPECT_EQ(later.m_dValue, 104.0) << "the value of the last X that reached it";
    }
}

// Where the output can only be written in place, what was there is gone:
// the run says so.
TEST(GenerationRun, ACalculationErrorInAFileWrittenInPlaceLeavesItIncomplete) {
    CTempDir dir;
    const std::string strOutput = dir.Path("out.raw");
    WriteBytes(strOutput, "previous");
    // A second hard link to the same file rules out replacing it by a new file under its name,
    // since other.raw would then keep the old content and the two names would part. The output
    // must be written in place.
    ASSERT_EQ(::link(strOutput.c_str(), dir.Path("other.raw").c_str()), 0);
    CProject project = CProject::MakeEmpty();
    // The divisor is X - 100, so the formula fails at X = 100, after a hundred values have been
    // computed.
    AddExpression(project, "a", "/(1, -(%x, 100))", kDataSizeByte);
    const CProjectSettings settings = MakeSettings(kFormatRaw, strOutput, "0", "256");
    CGenerationRun run(project, settings, nullptr);
    ASSERT_TRUE(run.Run().has_value());
    EXPECT_TRUE(run.OutputIncomplete());
}

// A frame's name is the output name with X, padded to five digits, put before the extension.
// Height uses the default declaration and Angle its own template, in which %name and %value are
// replaced; the excluded formula leaves no line.
TEST(GenerationRun, PovFramesGetOneFilePerXEndingWithTheQuotedInclude) {
    CTempDir dir;
    const std::string strOutput = dir.Path("frames.pov");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Height", "*(%x, 0.5)", kDataSizeByte);
    AddExpression(project, "hidden", "1", kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    CFormula& angle = AddExpression(project, "Angle", "-(0, %x)", kDataSizeByte);
    angle.m_strPovString = "#declare %name = <%value, 0>;";
    EXPECT_EQ(RunProject(project, MakeSettings(kFormatPov, strOutput, "0", "3", "1", false)),
              std::nullopt)
        << project.m_strError;
    for (int x = 0; x < 3; ++x) {
        const std::string strFrame = dir.Path("frames0000" + std::to_string(x) + ".pov");
        const std::string half = x == 1 ? "0.500000" : (x == 2 ? "1.000000" : "0.000000");
        // Angle is computed as 0 - X, which at X = 0 is positive zero and prints without a minus
        // sign, so that frame needs its own expected text.
        const std::string minus = x == 0 ? "0.000000" : "-" + std::to_string(x) + ".000000";
        EXPECT_EQ(ReadBytes(strFrame),
                  BuildFrameBanner(strFrame, "   (frame " + std::to_string(x) + ")") +
                      "\n#declare Height=" + half + ";\n#declare Angle = <" + minus +
                      ", 0>;\n\n#include \"main.pov\"\n");
    }
    // The end of the range gets no frame, and the plain output name is used only to form the frame
    // names, never as a file.
    struct stat st {};
    EXPECT_NE(::stat(dir.Path("frames00003.pov").c_str(), &st), 0);
    EXPECT_NE(::stat(strOutput.c_str(), &st), 0);
}

TEST(GenerationRun, AnExistingFirstFrameWithoutOverwriteStopsBeforeAnything) {
    CTempDir dir;
    const std::string strFrame = dir.Path("frames00000.pov");
    WriteBytes(strFrame, "keep");
    CProject project = CProject::MakeEmpty();
    CFormula& a = AddExpression(project, "a", "%x", kDataSizeByte);
    // A marker no evaluation here would give, since X only takes 0, 1 and 2. If it survives, the
    // run stopped before computing the formula.
    a.m_dValue = 42;
    // The refusal arises as the first frame is opened, inside the loop over X, so it arrives as a
    // calculation error. No formula has been reached, hence the empty name and a list holding X
    // alone.
    EXPECT_EQ(
        RunProject(project, MakeSettings(kFormatPov, dir.Path("frames.pov"), "0", "3", "1", false)),
        MakeWarning("Calculation error...",
                    "An error has occured during the calculation of a formula. "
                    "Details...\n\n------  Formula:  ''  ------\nYou have the 'Overwrite' "
                    "option off and the output file already exists:\n" +
                        strFrame + "   (frame 0)\n\nX = 0.000000"));
    EXPECT_EQ(ReadBytes(strFrame), "keep");
    EXPECT_EQ(a.m_dValue, 42) << "no formula was computed";
    struct stat st {};
    EXPECT_NE(::stat(dir.Path("frames00001.pov").c_str(), &st), 0);
}

// Writing the formula fails at the first X: its frame is not kept, and none
// is made after it.
TEST(GenerationRun, APovNameStartingWithADigitIsReportedAndNoFrameIsKept) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "1", kDataSizeByte);
    AddExpression(project, "9lives", "2", kDataSizeByte);
    AddExpression(project, "never", "3", kDataSizeByte);
    // The report lists only a, which was finished before 9lives was refused. X starts at 4, so the
    // first frame is numbered 4: the number is X itself, not a count of frames.
    const auto notice =
        RunProject(project, MakeSettings(kFormatPov, dir.Path("f.inc"), "4", "9", "1", false));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->strText,
              "An error has occured during the calculation of a formula. Details...\n\n------  "
              "Formula:  '9lives'  ------\nCannot save a formula name starting with a number to "
              "a POV file!\n\nX = 4.000000\na = 1.000000");
    const std::string strFrame = dir.Path("f00004.inc");
    EXPECT_EQ(ReadBytes(strFrame), BuildFrameBanner(strFrame, "   (frame 4)") +
                                       "\n#declare a=1.000000;\n#declare 9lives=2.000000;" +
                                       std::string(kFrameTrailer));
}

TEST(GenerationRun, WithoutAFormatEveryFormulaIsComputedAndNothingWritten) {
    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), "\x05\x06\x07\x08");
    const std::string strOutput = dir.Path("none.raw");
    CProject project = CProject::MakeEmpty();
    CFormula& input = AddFileInput(project, "in", dir.Path("in.bin"), kDataSizeByte,
                                   kByteOrderMostSignificantFirst);
    CFormula& sum = AddExpression(project, "sum", "+(%in, %x)", kDataSizeByte);
    // A format number outside the known ones, here 4, behaves like no format. Both rounds use the
    // same project; the input takes bytes 5, 6 and 7 for X = 0 to 2, and sum ends at 7 + 2 = 9.
    // The second round gives the same only if the file is read from its start again.
    for (const int nFormat : std::vector<int>{kFormatNone, 4}) {
        CRecordingObserver observer;
        EXPECT_EQ(
            RunProject(project, MakeSettings(nFormat, strOutput, "0", "3", "1", false), &observer),
            std::nullopt);
        EXPECT_EQ(input.m_dValue, 7);
        EXPECT_EQ(sum.m_dValue, 9);
        EXPECT_TRUE(observer.m_bInputsOpen);
        ExpectNoInputOpen(project);
        struct stat st {};
        EXPECT_NE(::stat(strOutput.c_str(), &st), 0);
    }
}

TEST(GenerationRun, InputFilesAreReadFromTheirStartAtEveryXIncludedOrNot) {
    CTempDir dir;
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    WriteBytes(dir.Path("in.bin"), bytes);
    const std::string strOutput = dir.Path("copy.raw");
    // The input is excluded from output but still read, because copy refers to it.
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "in", dir.Path("in.bin"), kDataSizeByte, kByteOrderMostSignificantFirst,
                 false);
    AddExpression(project, "copy", "%in", kDataSizeByte);
    CRecordingObserver observer;
    EXPECT_EQ(RunProject(project, MakeSettings(kFormatRaw, strOutput, "100", "110", "1", false),
                         &observer),
              std::nullopt);
    // X starts at 100, yet the ten values are bytes 0 to 9 of the file: the position advances one
    // element per X from the start and does not depend on X itself.
    EXPECT_EQ(ReadBytes(strOutput), bytes.substr(0, 10));
    EXPECT_TRUE(observer.m_bInputsOpen);
    ExpectNoInputOpen(project);
}

TEST(GenerationRun, ProgressRisesToNinetyNinePercentAndNeverReachesAHundred) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "0", kDataSizeByte);
    AddExpression(project, "b", "1", kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    CRecordingObserver observer;
    EXPECT_EQ(
        RunProject(project, MakeSettings(kFormatRaw, dir.Path("p.raw"), "0", "1000000", "1", false),
                   &observer),
        std::nullopt);
    std::vector<std::string> expected;
    // A position is in ten-thousandths of the range and the text is its whole percentage. With a
    // million values a position lasts 100 of them; the last X, 999999, gives 9999 and so 99%. Each
    // text is reported once, when it changes.
    for (int i = 0; i < 100; ++i) {
        expected.push_back(std::to_string(i) + "%");
    }
    EXPECT_EQ(observer.m_texts, expected);
    // Every position once, in order.
    ASSERT_EQ(observer.m_positions.size(), 10000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(observer.m_positions[static_cast<std::size_t>(i)], i);
    }
}

// The span needs more than 32 signed bits, and scaling it needs still more. For k = 1 the position
// is 10000 * 1e9 / 4294967295 = 2328.3, cut to 2328 and shown as 23%. A fifth step would leave the
// 32-bit range, so five values are computed.
TEST(GenerationRun, ProgressStaysExactOverTheWholeSignedRange) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "0", kDataSizeByte);
    CRecordingObserver observer;
    EXPECT_EQ(RunProject(project,
                         MakeSettings(kFormatRaw, dir.Path("p.raw"), "2147483647", "-2147483648",
                                      "-1000000000", false),
                         &observer),
              std::nullopt);
    // X = 2147483647 - k * 1e9 for k = 0..4, over a span of 2^32 - 1.
    EXPECT_EQ(observer.m_positions, (std::vector<int>{0, 2328, 4656, 6984, 9313}));
    EXPECT_EQ(observer.m_texts, (std::vector<std::string>{"0%", "23%", "46%", "69%", "93%"}));
}

TEST(GenerationRun, AFullDiskEndsTheRunWithAFileError) {
    CProject project = CProject::MakeEmpty();
    CFormula& a = AddExpression(project, "a", "%x", kDataSizeByte);
    CProjectSettings settings = MakeSettings(kFormatRaw, "/dev/full", "0", "1000000", "1", false);
    // The device /dev/full exists, so without this the run would be refused before writing. Linux
    // lets it be opened and fails each write with ENOSPC.
    settings.m_bOverwrite = true;
    EXPECT_EQ(
        RunProject(project, settings),
        MakeWarning("File Error...", "Error writing output file (err " + std::to_string(ENOSPC) +
                                         "):\n/dev/full\nNo space left on device"));
    // The run stopped at the first block that could not be written.
    EXPECT_LT(a.m_dValue, 2 * 65536.0);
    // A failed write also sets the error state of the project, not just the returned notice.
    EXPECT_TRUE(project.m_bError);
    settings.m_strRangeEnd = "3";  // a few bytes, failing only when closed
    EXPECT_EQ(RunProject(project, settings)->strCaption, "File Error...");
}

TEST(GenerationRun, AFrameThatCannotBeWrittenEndsTheRunWithAFileError) {
    CTempDir dir;
    const std::string strFrame = dir.Path("f00000.pov");
    // The link makes the first frame's name lead to a device that is always full. The name then
    // exists, so overwriting must be on, and the message gives the frame's own name rather than
    // the link's target.
    ASSERT_EQ(::symlink("/dev/full", strFrame.c_str()), 0);
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    CProjectSettings settings = MakeSettings(kFormatPov, dir.Path("f.pov"), "0", "3", "1", false);
    settings.m_bOverwrite = true;
    EXPECT_EQ(
        RunProject(project, settings),
        MakeWarning("File Error...", "Error writing output file (err " + std::to_string(ENOSPC) +
                                         "):\n" + strFrame + "\nNo space left on device"));
    struct stat st {};
    EXPECT_NE(::stat(dir.Path("f00001.pov").c_str(), &st), 0) << "the run ended at that frame";
}

// A reference is found without walking the list: a project of 100,000
// formulae, each referring to the one before, is parsed in a fraction of a
// second (walking the list for each reference took half a minute).
TEST(GenerationRun, ReferencesAmongAHundredThousandFormulaeAreFoundWithoutWalkingTheList) {
    CWatchdog watchdog(std::chrono::seconds(20), "a run of 100,000 formulae");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "f0", "%x", kDataSizeByte);
    constexpr int kCount = 100000;
    for (int i = 1; i < kCount; ++i) {
        // Each formula adds 1 to the one before, so formula i is X + i. The reference is written
        // with a capital F, so names are matched without regard to case. Only f0 is included,
        // which satisfies the inclusion check; the others are computed all the same.
        AddExpression(project, "f" + std::to_string(i), "+(%F" + std::to_string(i - 1) + ", 1)",
                      kDataSizeByte, kByteOrderLeastSignificantFirst, false);
    }
    EXPECT_EQ(RunProject(project, MakeSettings(kFormatNone, "", "5", "7", "1", false)),
              std::nullopt);
    // The last X is 6 and the last formula is number 99999, so the value is 6 + 99999 = 100005. It
    // is right only if the whole chain was computed in order at that X.
    EXPECT_EQ(project.m_formulas.back()->m_dValue, 6.0 + kCount - 1);
}

}  // namespace
