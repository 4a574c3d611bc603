// serivox-gen -f NAME with an export: where the file goes, its depfile, its
// options, and the recipe's command, which makes the same file again.
#include <gtest/gtest.h>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// Runs serivox-gen on a small project and checks the exported files, their dependency files and
// the command recorded in them. Each test starts with a fresh t.svx of two byte formulae over X
// from 0 up to but not including 40, with assembler output set to out/data.inc. The tool runs in
// the temporary directory, so relative paths start there. The recipe tests cut the command out of
// an export, delete what was made, run the command through sh and expect the same bytes.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "Wave", "*(100, sin(*(%x, 0.2)))", kDataSizeByte);
        AddExpression(project, "Ramp", "-(%x, 10)", kDataSizeByte);
        fs::create_directory(m_dir.Path() / "out");
        SaveProject(m_dir.Path() / "t.svx", project,
                    MakeSettings(kFormatAsm, "out/data.inc", "0", "40"));
    }
    std::string Read(const std::string& strFile) const { return ReadBytes(m_dir.Path() / strFile); }

    CTempDir m_dir;
};

TEST_F(ExportTest, AnExportGoesBesideTheOutputFileWithItsExtensionOrWhereMinusOSays) {
    // With no -o the project's output path is kept and only its extension changes. The extension
    // is not always the format's name: vhdl gives .vhd and rust gives .rs.
    const struct {
        const char* pszFormat;
        const char* pszFile;
    } cases[] = {{"ihex", "out/data.hex"}, {"srec", "out/data.srec"}, {"mem", "out/data.mem"},
                 {"coe", "out/data.coe"},  {"mif", "out/data.mif"},   {"vhdl", "out/data.vhd"},
                 {"rust", "out/data.rs"},  {"csv", "out/data.csv"}};
    for (const auto& c : cases) {
        const CToolResult result = RunTool({"-f", c.pszFormat, "t.svx"}, m_dir.Path());
        EXPECT_EQ(result.nExit, 0) << c.pszFormat << ": " << result.strErr;
        EXPECT_TRUE(fs::exists(m_dir.Path() / c.pszFile)) << c.pszFile;
    }
    EXPECT_FALSE(fs::exists(m_dir.Path() / "out/data.inc"))
        << "the project's format is not written";
    const CToolResult named = RunTool({"-f", "csv", "-o", "my.csv", "t.svx"}, m_dir.Path());
    EXPECT_EQ(named.nExit, 0) << named.strErr;
    // rfind with position 0 can match only at the start, so this is a prefix test. At X = 0 Wave
    // is 100 * sin(0) = 0 and Ramp is 0 - 10 = -10.
    EXPECT_EQ(Read("my.csv").rfind("x,Wave,Ramp\n0,0,-10\n", 0), 0u);
}

// The recipe's last line is a command: run where the file was made, it makes
// the same file again (over it).
TEST_F(ExportTest, TheRecipesCommandMakesTheFileAgain) {
    for (const char* pszFormat : {"c", "mem", "coe", "mif", "vhdl", "rust"}) {
        SCOPED_TRACE(pszFormat);
        // X runs 5, 7 and so on to 23. Ramp is -5 at X = 5, which no unsigned byte holds, so
        // --saturate has something to act on.
        const CToolResult made = RunTool({"-f", pszFormat, "--unsigned", "--saturate", "-r",
                                          "5:25:2", "-o", "first.txt", "t.svx"},
                                         m_dir.Path());
        ASSERT_EQ(made.nExit, 0) << made.strErr;
        const std::string first = Read("first.txt");
        const std::string strMarker = "Made again by: ";
        const std::size_t nAt = first.find(strMarker);
        ASSERT_NE(nAt, std::string::npos) << first;
        std::string command = first.substr(nAt + strMarker.size());
        // The rest of the line goes to the shell as it is, so the recipe must put nothing after
        // the command on that line.
        command = command.substr(0, command.find('\n'));
        EXPECT_NE(command.find(" --unsigned --saturate "), std::string::npos) << command;
        // Without this a command that wrote nothing would still pass the comparison.
        fs::remove(m_dir.Path() / "first.txt");
        // The recipe names the tool without a path, so the directory of the tool under test goes
        // first in PATH.
        const CToolResult again =
            RunProgram("sh",
                       {"-c", "PATH=" + fs::path(SERIVOX_GEN_PATH).parent_path().string() +
                                  ":$PATH " + command},
                       m_dir.Path());
        ASSERT_EQ(again.nExit, 0) << command << "\n" << again.strErr;
        EXPECT_EQ(Read("first.txt"), first);
    }
}

// The split C form writes the header and the source; the dependency file
// names both, and the recipe in either makes both again.
TEST_F(ExportTest, TheSplitHeaderAndItsSourceAreMadeTogether) {
    const CToolResult made =
        RunTool({"-f", "c", "-o", "t.h", "--c-source", "t.c", "--c-attribute", "PROGMEM",
                 "--c-include", "avr/pgmspace.h", "--depfile", "t.d", "t.svx"},
                m_dir.Path());
    ASSERT_EQ(made.nExit, 0) << made.strErr;
    // Both outputs are targets of one rule. The project appears by its full path although the
    // command line says only t.svx.
    EXPECT_EQ(
        Read("t.d").rfind("t.h \\\n t.c: \\\n " + (m_dir.Path() / "t.svx").string() + "\n", 0), 0u)
        << Read("t.d");
    const std::string header = Read("t.h");
    const std::string source = Read("t.c");
    EXPECT_NE(header.find("\nextern const int8_t Wave[40] PROGMEM;\n"), std::string::npos)
        << header;
    EXPECT_NE(source.find("\n#include \"t.h\"\n\nconst int8_t Wave[40] PROGMEM = {\n"),
              std::string::npos)
        << source;

    const std::string strMarker = "Made again by: ";
    std::string command = source.substr(source.find(strMarker) + strMarker.size());
    command = command.substr(0, command.find('\n'));
    // The command comes from the source alone, yet both files are deleted, so it has to make the
    // header too.
    fs::remove(m_dir.Path() / "t.h");
    fs::remove(m_dir.Path() / "t.c");
    const CToolResult again = RunProgram(
        "sh",
        {"-c", "PATH=" + fs::path(SERIVOX_GEN_PATH).parent_path().string() + ":$PATH " + command},
        m_dir.Path());
    ASSERT_EQ(again.nExit, 0) << command << "\n" << again.strErr;
    EXPECT_EQ(Read("t.h"), header);
    EXPECT_EQ(Read("t.c"), source);
}

TEST_F(ExportTest, TheDepfileNamesTheExportAndTheAddressMovesTheRecords) {
    const CToolResult result =
        RunTool({"-f", "ihex", "--address", "0x100", "-o", "t.hex", "--depfile", "t.d", "t.svx"},
                m_dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(Read("t.d").rfind("t.hex: \\\n " + (m_dir.Path() / "t.svx").string() + "\n", 0), 0u)
        << Read("t.d");
    // An Intel HEX record opens with a colon, the byte count, the address and the type: 10h is 16
    // bytes, 0100 is the address given, 00 is data.
    EXPECT_EQ(Read("t.hex").substr(0, 9), ":10010000");

    // A mif file states one word width for the whole memory, so the formulae have to agree in
    // size.
    const CToolResult mixed = RunTool({"-f", "mif", "-o", "t.mif", "t.svx"}, m_dir.Path());
    EXPECT_EQ(mixed.nExit, 0) << "both are bytes: " << mixed.strErr;
}

}  // namespace
