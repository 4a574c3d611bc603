// What serivox-gen reports and how it exits: the run's boxes, project files
// that cannot be read, the import of version 1.0, usage errors, --help.
#include <gtest/gtest.h>

#include <functional>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// Builds the four bytes of an integer with the lowest first, as the project files hold it: 120
// gives 78 00 00 00 and -1 gives four bytes FF.
std::string Int32(std::int32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned comes before the shift, so a negative number is shifted as a plain
        // bit pattern. The mask then keeps one byte for each step of i.
        bytes[static_cast<size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(n) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Builds a text as one length byte followed by its characters, so "old.raw" becomes 07 and seven
// characters. The text must be no longer than 255 characters, as the length would not fit the byte
// otherwise.
std::string String(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}

// One run of the tool: build fills the project and may change the settings, the options go before
// the project file, and the exit status and the error output are compared in full.
struct CReportCase {
    const char* strName;
    // A std::function and not a plain function pointer, because some rows capture the temporary
    // directory to prepare files or to name the output.
    std::function<void(CProject&, CProjectSettings&)> build;
    std::vector<std::string> options;
    int nExit;
    std::string strErr;  // all of standard error
};

// Every row writes its project to the same case.svx and runs the tool on it. The exit status is 0
// or 1 here: the project could be read, and what fails is the run itself.
TEST(ReportTest, EachKindOfReportHasItsBoxAndExitStatus) {
    CTempDir dir;
    // The output has a full path because the file errors end with the output's name, and the
    // expected texts append this same string.
    const std::string strOut = (dir.Path() / "out.inc").string();
    const CReportCase cases[] = {
        {"success", [](CProject& p, CProjectSettings&) { AddExpression(p, "A", "%x"); }, {}, 0, ""},
        {"nothing included, range also wrong",
         [](CProject& p, CProjectSettings&) {
             // The last argument leaves the only formula out of the output. The range 5:5:0 is
             // wrong as well, yet only the inclusion error is expected, so that check has to come
             // before the one of the range.
             AddExpression(p, "A", "%x", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
         },
         {"-r", "5:5:0"},
         1,
         "Inclusion Error...\nThere are no formulae included for output! I can't generate "
         "anything!\n"},
        {"zero step",
         [](CProject& p, CProjectSettings&) { AddExpression(p, "A", "%x"); },
         {"-r", "0:10:0"},
         1,
         "Range Error...\nCheck the X range, you cannot have a step size of zero!\n"},
        {"step against the range",
         [](CProject& p, CProjectSettings&) { AddExpression(p, "A", "%x"); },
         {"-r", "10:0"},
         1,
         "Range Error...\nThe step is positive for a decreasing X range!\n"},
        {"input file missing",
         [](CProject& p, CProjectSettings&) {
             // This included formula gets the run past the inclusion check. The missing file
             // belongs to a formula that is itself left out, and it is still opened and reported.
             // It is number 2 because the count starts at 1 and takes in excluded formulae.
             AddExpression(p, "A", "%x");
             AddFileInput(p, "In", "missing.bin", kDataSizeByte, kByteOrderMostSignificantFirst,
                          false);
         },
         {},
         1,
         "File Error...\nCannot open input file for formula 2:\nmissing.bin\n" + strOut + "\n"},
        // Reading the first address of the tool's own memory fails (EIO).
        {"input file whose read fails",
         [](CProject& p, CProjectSettings&) {
             // The path can be opened and only the read fails, which sets this row apart from the
             // missing file. The box carries both the error number and the system's text for it.
             AddExpression(p, "A", "%x");
             AddFileInput(p, "In", "/proc/self/mem", kDataSizeByte, kByteOrderMostSignificantFirst,
                          false);
         },
         {},
         1,
         "File Error...\nError reading input file for formula 2 (err 5):\n/proc/self/mem\n"
         "Input/output error\n" +
             strOut + "\n"},
        // A file with another hard link is written in place; the line after
        // the box names it as -o gives it.
        {"output written in place, left incomplete",
         [&](CProject& p, CProjectSettings&) {
             // The formula is 1 / (x - 3), so X = 0, 1 and 2 still give values and the division
             // fails at X = 3, after the run has begun to produce output.
             AddExpression(p, "Inv", "/(1, -(%x, 3))");
             fs::create_directories(dir.Path() / "out");
             WriteBytes(dir.Path() / "out" / "o.out", "previous");
             // The second link is what keeps the tool from putting a new file in the old one's
             // place, as the other name would go on showing the old contents. Both names must
             // exist before the run starts.
             fs::create_hard_link(dir.Path() / "out" / "o.out", dir.Path() / "out" / "link");
         },
         {"-o", "out/o.out", "-f", "raw"},
         1,
         "Calculation error...\nAn error has occured during the calculation of a formula. "
         "Details...\n\n------  Formula:  'Inv'  ------\nDivide by zero error!\n/(1, -(%x, "
         "3))\n\nX = 3.000000\nserivox-gen: out/o.out is incomplete (it could only be written "
         "in place)\n"},
        {"calculation error",
         [](CProject& p, CProjectSettings&) {
             // The box lists the values of the formulae before the failing one at that X: A is 2 *
             // 3, hence "A = 6.000000" under "X = 3.000000".
             AddExpression(p, "A", "*(%x, 2)");
             AddExpression(p, "Inv", "/(1, -(%x, 3))");
         },
         {},
         1,
         "Calculation error...\nAn error has occured during the calculation of a formula. "
         "Details...\n\n------  Formula:  'Inv'  ------\nDivide by zero error!\n/(1, -(%x, "
         "3))\n\nX = 3.000000\nA = 6.000000\n"},
        {"POV name starting with a digit",
         [&](CProject& p, CProjectSettings& s) {
             // The format comes from the settings here and not from -f, replacing the assembler
             // format that the loop sets for each row. The name is refused at the first X, so the
             // box shows X = 0.000000.
             AddExpression(p, "1st", "%x");
             s.m_nFormat = kFormatPov;
             s.m_strOutputFile = (dir.Path() / "f.pov").string();
         },
         {},
         1,
         "Calculation error...\nAn error has occured during the calculation of a formula. "
         "Details...\n\n------  Formula:  '1st'  ------\nCannot save a formula name starting "
         "with a number to a POV file!\n\nX = 0.000000\n"},
        {"a formula text of three million characters, echoed",
         [](CProject& p, CProjectSettings&) {
             // The text has 3,000,001 characters with its percent sign. The box echoes the first
             // 2000, the sign and 1999 letters, and counts the remaining 2,998,001.
             AddExpression(p, "A", "%" + std::string(3000000, 'a'));
         },
         {},
         1,
         "Calculation error...\nAn error has occured during the calculation of a formula. "
         "Details...\n\n------  Formula:  'A'  ------\nReference to either a) an unexisting "
         "formula, or b) a later formula:\n%" +
             std::string(1999, 'a') + "... (2998001 more characters)\n\nX = 0.000000\n"},
    };
    // The rows share one directory, so files made by an earlier row are still there. A new row
    // should use names that no other row depends on being absent.
    for (const CReportCase& c : cases) {
        SCOPED_TRACE(c.strName);
        CProject project = CProject::MakeEmpty();
        CProjectSettings settings = MakeSettings(kFormatAsm, strOut, "0", "10");
        // Runs after the default settings are made, so that a row can override them, and before
        // the project is saved, so that its changes reach the file.
        c.build(project, settings);
        const fs::path svx = dir.Path() / "case.svx";
        SaveProject(svx, project, settings);
        std::vector<std::string> args = c.options;
        args.push_back(svx.string());
        // The directory is where the tool runs, so relative names such as out/o.out are looked up
        // there.
        const CToolResult result = RunTool(args, dir.Path());
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_EQ(result.strErr, c.strErr);
        // Even a failing run must keep standard output empty; every report belongs on standard
        // error.
        EXPECT_EQ(result.strOut, "");
    }
}

// One project file that cannot be used: bytes makes its contents from those of a valid project,
// and each fragment must occur somewhere in the error output.
struct CUnreadableCase {
    const char* strName;
    std::function<std::string(const std::string& strValid)> bytes;  // nullptr: no file
    std::vector<std::string> errFragments;
};

// Exit status 2 says that the project itself could not be read, unlike the 1 of a run that began
// and then reported a problem.
TEST(ReportTest, AProjectFileThatCannotBeReadExitsWithTwo) {
    CTempDir dir;
    // A project saved in the usual way is the base for the damaged ones, so each differs from a
    // good file only in what its row changes.
    const fs::path valid = dir.Path() / "valid.svx";
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "A", "%x");
    SaveProject(valid, project, MakeSettings(kFormatRaw, "out.raw", "0", "4"));
    const std::string strValid = ReadBytes(valid);

    // The two version rows swap the first eight bytes for -1 and a version number and keep the
    // rest. The number is a hundred times the version in the message: 120 is reported as v1.20 and
    // 100 as v1.00.
    const CUnreadableCase cases[] = {
        {"missing",
         nullptr,
         {"File Error...\nCouldn't open the following file:\n", "No such file"}},
        {"cut short",
         [](const std::string& s) { return s.substr(0, s.size() / 2); },
         {"File Error...\nCouldn't read the following file:\n"}},
        {"not a project file",
         [](const std::string&) {
             // The length is given because the bytes contain NULs. Without it the string would end
             // at the first one, after five bytes, and the row would test a much shorter file.
             // Twelve bytes and the seven letters of "garbage" make 19.
             return std::string("\xFF\xFF\xFF\xFF\x6E\x00\x00\x00\x01\x00\x00\x00garbage", 19);
         },
         {"File Error...\nCouldn't read the following file:\n"}},
        {"later version",
         [](const std::string& s) { return Int32(-1) + Int32(120) + s.substr(8); },
         {"Cannot open file...\nThis file is from Serivox v1.20!\n\nThis is a later version"}},
        {"earlier marked version",
         [](const std::string& s) { return Int32(-1) + Int32(100) + s.substr(8); },
         {"note: Importing...\nThis file is from Serivox v1.00!\n\nAttempting to import...\n"
          "Cannot open file...\nHold on, there isn't a Serivox v1.00!"}},
    };
    for (const CUnreadableCase& c : cases) {
        SCOPED_TRACE(c.strName);
        const fs::path svx = dir.Path() / (std::string(c.strName) + ".svx");
        // An empty function means that the file must not exist. The test is needed before the
        // call, since calling an empty std::function throws.
        if (c.bytes) {
            WriteBytes(svx, c.bytes(strValid));
        }
        const CToolResult result = RunTool({svx.string()}, dir.Path());
        EXPECT_EQ(result.nExit, 2);
        // Fragments are enough here, as the messages also hold text that the rows leave open, such
        // as the path. The whole error output is printed when one is not found.
        for (const std::string& fragment : c.errFragments) {
            EXPECT_NE(result.strErr.find(fragment), std::string::npos) << result.strErr;
        }
        // out.raw is the output that the valid project names, so it would show up if the tool had
        // generated from a damaged file.
        EXPECT_FALSE(fs::exists(dir.Path() / "out.raw"));
        EXPECT_FALSE(fs::exists(dir.Path() / "d"));
    }
}

// The file is put together by hand, byte for byte, so the import is tested against the old layout
// itself and not against what SaveProject writes.
TEST(ReportTest, AVersionOneFileIsImportedWithANote) {
    CTempDir dir;
    // Count 1, the 14 bytes of the class record, one record without name and
    // POV template, the tail 0/0/0 (raw), Overwrite on and the four texts.
    const std::string bytes = Int32(1) + std::string(12, '\0') + std::string(2, '\0') + Int32(1) +
                              Int32(kDataSizeByte) + Int32(kByteOrderMostSignificantFirst) +
                              Int32(1) + String("*(%x, 2)") + String("") + Int32(1) + Int32(0) +
                              Int32(0) + Int32(0) + Int32(1) + String("old.raw") + String("0") +
                              String("3") + String("1");
    WriteBytes(dir.Path() / "old.svx", bytes);

    // The import needs no option, and its note does not count as a failure: the exit status stays
    // 0 while the note goes to standard error.
    const CToolResult result = RunTool({"old.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strErr,
              "note: Importing...\nThis file is from Serivox v1.0!\n\nAttempting to import...\n");
    // The range runs from 0 to 3 in steps of 1 without its end, so X is 0, 1 and 2 and the doubled
    // values are 00 02 04. The length must be given, since the first byte is a NUL.
    EXPECT_EQ(ReadBytes(dir.Path() / "old.raw"), std::string("\x00\x02\x04", 3));

    // The imported formula is named after its number.
    const CToolResult listed = RunTool({"--list", "old.svx"}, dir.Path());
    EXPECT_EQ(listed.nExit, 0);
    EXPECT_NE(
        listed.strOut.find("formula\t1\t1\texpression\tincluded\tbyte\tbig-endian\t*(%x, 2)\n"),
        std::string::npos)
        << listed.strOut;
}

// The wording of the messages is checked where the options are parsed. This test covers what only
// the whole tool shows: the exit status, the prefix on standard error and that no file appears.
TEST(ReportTest, UsageErrorsExitWithTwoAndTouchNothing) {
    CTempDir dir;
    // The project is a good one, so a run that ignored the usage error would write out.raw and be
    // noticed below.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "A", "%x");
    SaveProject(dir.Path() / "p.svx", project, MakeSettings(kFormatRaw, "out.raw", "0", "4"));

    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", "p.svx"},
        {"-x", "p.svx"},
        {"-f", "hex", "p.svx"},
        {"-f", "4", "p.svx"},
        {"-r", "5", "p.svx"},
        {"-r", "1:2:3:4", "p.svx"},
        {"-r", "abc:def", "p.svx"},
        {"--rows", "3", "p.svx"},
        {"--values", "--rows", "-1", "p.svx"},
        {"--values", "--rows", "3x", "p.svx"},
        {"--values", "--list", "p.svx"},
        {"p.svx", "p.svx"},
        {"p.svx", "-o"},
        {"--depfile", "d", "--values", "p.svx"},
        {"--list", "--depfile", "d", "p.svx"},
        {"--depfile=", "p.svx"},
        {"p.svx", "--depfile"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string strArgs;
        for (const std::string& arg : args) {
            strArgs += arg + " ";
        }
        SCOPED_TRACE(strArgs);
        const CToolResult result = RunTool(args, dir.Path());
        EXPECT_EQ(result.nExit, 2);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the output begins with the tool's name.
        EXPECT_EQ(result.strErr.rfind("serivox-gen: ", 0), 0u) << result.strErr;
        EXPECT_EQ(result.strOut, "");
        EXPECT_FALSE(fs::exists(dir.Path() / "out.raw"));
        // The rows with --depfile name their file d, so it must not appear either.
        EXPECT_FALSE(fs::exists(dir.Path() / "d"));
    }
}

// A NUL byte would end the name early for the system: out.raw\0.txt would
// write out.raw, in.bin\0x would read in.bin. Nothing is opened.
TEST(ReportTest, AFileNameHoldingANulByteIsRefusedBeforeAnyFileIsOpened) {
    using namespace std::string_literals;
    // Output and input are std::string and their literals carry the suffix s, which keeps what
    // follows a NUL: "out.raw\0.txt"s has 12 characters, where a plain literal would end after 7.
    const struct {
        const char* pszName;
        std::string strOutput;
        std::string strInput;
        std::vector<std::string> options;
        // The expected text shows the NUL as a backslash and a zero. For the C header it holds
        // out.raw\0.h, so the name refused is the one with the header's ending already in place.
        std::string strErr;
    } cases[] = {
        {"output",
         "out.raw\0.txt"s,
         "in.bin",
         {},
         "File Error...\nThe output file name holds a NUL byte, which no file name can hold:\n"
         "out.raw\\0.txt\n"},
        {"frames",
         "f.pov\0"s,
         "in.bin",
         {"-f", "pov"},
         "File Error...\nThe output file name holds a NUL byte, which no file name can hold:\n"
         "f.pov\\0\n"},
        {"C header",
         "out.raw\0.txt"s,
         "in.bin",
         {"-f", "c"},
         "File Error...\nThe output file name holds a NUL byte, which no file name can hold:\n"
         "out.raw\\0.h\n"},
        {"input",
         "out.raw",
         "in.bin\0x"s,
         {},
         "File Error...\nThe input file name of formula 2 holds a NUL byte, which no file name "
         "can hold:\nin.bin\\0x\nout.raw\n"},
        {"input of a table",
         "out.raw\0"s,
         "in.bin\0x"s,
         {"--values"},
         "File Error...\nThe input file name of formula 2 holds a NUL byte, which no file name "
         "can hold:\nin.bin\\0x\nout.raw\\0\n"},
    };
    // In the last row both names hold a NUL and the input is the one refused, since --values
    // prints a table and the output's name is only echoed in the box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new directory for each row, because the files in it are counted at the end.
        CTempDir dir;
        // The file has to exist: if the name were cut at the NUL, the tool would find in.bin and
        // read it without complaint, and the row would catch that.
        WriteBytes(dir.Path() / "in.bin", "\x01\x02");
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "A", "%x");
        AddFileInput(project, "In", c.strInput);
        SaveProject(dir.Path() / "p.svx", project, MakeSettings(kFormatRaw, c.strOutput, "0", "2"));
        std::vector<std::string> args = c.options;
        args.push_back("p.svx");
        const CToolResult result = RunTool(args, dir.Path());
        // The status is 1 and not 2, as the command line and the project file are both in order
        // and only a name inside the project is refused.
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.strErr, c.strErr);
        EXPECT_EQ(result.strOut, "");
        // Counting the whole tree also catches a shortened output name or a temporary file left
        // behind, which a check for one known name would miss.
        const std::map<std::string, std::string> files = ReadTree(dir.Path());
        EXPECT_EQ(files.size(), 2u) << "only p.svx and in.bin";
    }
}

TEST(ReportTest, HelpNamesEveryOptionAndTheExitCodes) {
    CTempDir dir;
    for (const char* strHelp : {"--help", "-h"}) {
        const CToolResult result = RunTool({strHelp}, dir.Path());
        EXPECT_EQ(result.nExit, 0);
        EXPECT_EQ(result.strErr, "");
        EXPECT_EQ(result.strOut.rfind("Usage: serivox-gen [OPTIONS] PROJECT.svx\n", 0), 0u);
        // Each part may stand anywhere in the text, so the order and the layout of the help can
        // change freely. A new option should get its entry in this list.
        for (const char* strPart :
             {"-o, --output FILE", "-f, --format FORMAT", "raw, asm, asm-lf or pov",
              "-r, --range START:END[:STEP]", "--overwrite", "--no-overwrite", "--values",
              "--rows N", "--list", "--depfile FILE", "-h, --help", "--version",
              "Environment:\n  SERIVOX_THREADS=N ", "Exit status:", "0  success",
              "1  the run reported", "2  a usage error", "128+N  interrupted",
              "Examples:\n  serivox-gen "}) {
            EXPECT_NE(result.strOut.find(strPart), std::string::npos) << strPart;
        }
        EXPECT_NE(result.strOut.find("leaves the count out past 16,777,215 records"),
                  std::string::npos);
    }
    const CToolResult version = RunTool({"--version"}, dir.Path());
    EXPECT_EQ(version.nExit, 0);
    // The comparison stops after "(build ", so what follows it on the line may differ from one
    // build to the next.
    EXPECT_EQ(version.strOut.rfind("serivox-gen: Serivox v1.1 (build ", 0), 0u) << version.strOut;
}

// The list is made for other programs to read: one line for each item, with tabs between the
// fields, so the exact text matters.
TEST(ReportTest, ListShowsTheFormulaeAndTheSettingsInEffect) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Sine", "*(127, sin(%x))", kDataSizeWord,
                  kByteOrderLeastSignificantFirst, true);
    AddFileInput(project, "In", "data.bin", kDataSizeDoubleWord, kByteOrderMostSignificantFirst,
                 false);
    // The last argument turns overwriting off, which the list shows as "overwrite off".
    SaveProject(dir.Path() / "p.svx", project,
                MakeSettings(kFormatAsmLf, "table.inc", "0", "256", "1", false));

    CToolResult result = RunTool({"--list", "p.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 0);
    // An excluded formula is listed as well and keeps its number. The last field is the formula's
    // text, or the file name for a file input.
    EXPECT_EQ(result.strOut,
              "formula\t1\tSine\texpression\tincluded\tword\tlittle-endian\t*(127, sin(%x))\n"
              "formula\t2\tIn\tfile\texcluded\tdword\tbig-endian\tdata.bin\n"
              "format\tasm-lf\n"
              "overwrite\toff\n"
              "output\ttable.inc\n"
              "start\t0\n"
              "end\t256\n"
              "step\t1\n"
              "range\t0:256:1\n");

    // Options replace the project's settings in the list as they do in a run. The step reads 1
    // because a range of two parts brings its own step and does not leave the project's in place.
    result = RunTool({"--list", "-f", "pov", "-r", "3:9", "--overwrite", "-o", "f.pov", "p.svx"},
                     dir.Path());
    EXPECT_EQ(result.nExit, 0);
    EXPECT_NE(result.strOut.find("format\tpov\noverwrite\ton\noutput\tf.pov\nstart\t3\nend\t9\n"
                                 "step\t1\nrange\t3:9:1\n"),
              std::string::npos)
        << result.strOut;
    // Listing must not generate anything, neither with the options nor without them.
    EXPECT_FALSE(fs::exists(dir.Path() / "table.inc"));

    // The last line reads the range texts as the run does, for build tools.
    SaveProject(dir.Path() / "q.svx", project,
                MakeSettings(kFormatPov, "f.pov", "  -4", "7 apples", "+2", false));
    result = RunTool({"--list", "q.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 0);
    // Start, end and step are shown as typed, and only the range line holds the numbers read from
    // them: blanks in front are skipped and reading stops at the first character that is not part
    // of the number, so "7 apples" counts as 7 and "+2" as 2.
    EXPECT_TRUE(result.strOut.ends_with("start\t  -4\nend\t7 apples\nstep\t+2\nrange\t-4:7:2\n"))
        << result.strOut;
}

}  // namespace
