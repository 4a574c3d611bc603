// serivox-gen -o -: every format that writes one file writes it to standard
// output, as it would write the file (its text naming the file it would
// write), leaving no file behind; what a failure leaves there, by exit status
// and message; and the uses of -o - that are usage errors.
#include <gtest/gtest.h>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

class StandardOutputTest : public ::testing::Test {
protected:
    // Two words a X (every export takes them), in a project of format
    // nFormat that writes out/data.inc.
    void Save(const char* pszSecond = "-(%x, 10)", int nFormat = kFormatAsm,
              const char* pszEnd = "40") {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "Wave", "*(100, sin(*(%x, 0.2)))", kDataSizeWord);
        AddExpression(project, "Ramp", pszSecond, kDataSizeWord);
        fs::create_directories(m_dir.Path() / "out");
        SaveProject(m_dir.Path() / "t.svx", project,
                    MakeSettings(nFormat, "out/data.inc", "0", pszEnd));
    }

    CTempDir m_dir;
};

TEST_F(StandardOutputTest, EveryOneFileFormatWritesWhatItsFileWouldHold) {
    Save();
    const struct {
        const char* pszFormat;
        const char* pszFile;  // without -o
    } cases[] = {{"raw", "out/data.inc"},  {"asm", "out/data.inc"},  {"asm-lf", "out/data.inc"},
                 {"c", "out/data.h"},      {"ihex", "out/data.hex"}, {"srec", "out/data.srec"},
                 {"mem", "out/data.mem"},  {"coe", "out/data.coe"},  {"mif", "out/data.mif"},
                 {"vhdl", "out/data.vhd"}, {"rust", "out/data.rs"},  {"csv", "out/data.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFormat);
        const CToolResult toFile = RunTool({"-f", c.pszFormat, "t.svx"}, m_dir.Path());
        ASSERT_EQ(toFile.nExit, 0) << toFile.strErr;
        std::string expected = ReadBytes(m_dir.Path() / c.pszFile);
        fs::remove(m_dir.Path() / c.pszFile);
        // The recipe of a text export tells how it was made.
        const std::string strCommand = "-o 'out/data." +
                                       fs::path(c.pszFile).extension().string().substr(1) +
                                       "' -r 0:40:1 --overwrite";
        if (const std::size_t nAt = expected.find(strCommand); nAt != std::string::npos) {
            expected.replace(nAt, strCommand.size(), "-o - -r 0:40:1");
        }

        const CToolResult piped = RunTool({"-f", c.pszFormat, "-o", "-", "t.svx"}, m_dir.Path());
        EXPECT_EQ(piped.nExit, 0) << piped.strErr;
        EXPECT_EQ(piped.strErr, "");
        EXPECT_EQ(piped.strOut, expected);
        EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::set<std::string>{"out", "t.svx"}));
        EXPECT_TRUE(fs::is_empty(m_dir.Path() / "out"));
    }
}

TEST_F(StandardOutputTest, AFailureSaysWhetherPartOfTheOutputWentOut) {
    const struct {
        const char* pszSecond;
        int nExit;
        const char* pszLastLine;
    } cases[] = {
        {"/(1, -(%x, 300000))", 4,
         "serivox-gen: standard output got part of the output, which is incomplete (a build "
         "should write to a file: -o FILE)\n"},
        {"/(1, 0)", 1, "serivox-gen: nothing was written to standard output\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszSecond);
        Save(c.pszSecond, kFormatRaw, "400000");
        const CToolResult result = RunTool({"-o", "-", "t.svx"}, m_dir.Path());
        EXPECT_EQ(result.nExit, c.nExit);
        EXPECT_TRUE(result.strErr.starts_with("Calculation error...\n")) << result.strErr;
        EXPECT_TRUE(result.strErr.ends_with(c.pszLastLine)) << result.strErr;
        EXPECT_EQ(result.strOut.empty(), c.nExit == 1);
        EXPECT_FALSE(fs::exists(m_dir.Path() / "out/data.inc"));
    }
}

// As for a data file, the values that do not fit are told, of standard
// output.
TEST_F(StandardOutputTest, ValuesThatDoNotFitAreToldAsForAFile) {
    Save("*(%x, 100000)", kFormatRaw);
    const CToolResult result = RunTool({"-o", "-", "t.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut.size(), 40u * 4);
    EXPECT_TRUE(
        result.strErr.starts_with("serivox-gen: warning: standard output holds 80 values; "))
        << result.strErr;
}

TEST_F(StandardOutputTest, FramesAndADependencyFileCannotGoThere) {
    Save("-(%x, 10)", kFormatPov);
    const struct {
        std::vector<std::string> args;
        const char* pszError;
    } cases[] = {
        {{"-o", "-", "t.svx"},
         "serivox-gen: -o - writes one file to standard output, and pov writes a file per X\n"},
        {{"-f", "pov", "-o", "-", "t.svx"},
         "serivox-gen: -o - writes one file to standard output, and pov writes a file per X\n"},
        {{"-f", "asm", "-o", "-", "--depfile", "t.d", "t.svx"},
         "serivox-gen: --depfile cannot be used with -o -: standard output is no file that a "
         "build can depend on\n"},
    };
    for (const auto& c : cases) {
        const CToolResult result = RunTool(c.args, m_dir.Path());
        EXPECT_EQ(result.nExit, 2);
        EXPECT_TRUE(result.strErr.starts_with(c.pszError)) << result.strErr;
        EXPECT_EQ(result.strOut, "");
        EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::set<std::string>{"out", "t.svx"}));
    }
}

}  // namespace
