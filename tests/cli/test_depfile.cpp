// serivox-gen --depfile: the form of the dependency file, and Make and Ninja
// reading it, so that a build runs the tool again when the project or an
// input file changed, and only then.
#include <gtest/gtest.h>

#include <chrono>

#include "cli/depfile.h"
#include "project_builder.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

TEST(Depfile, NamesAreEscapedAsMakeAndNinjaReadThem) {
    using ERole = EDepfileRole;
    const struct {
        std::string strName;
        ERole role;
        std::string strEscaped;
    } cases[] = {
        {"plain/name.inc", ERole::Target, "plain/name.inc"},
        {"in put.raw", ERole::Prerequisite, "in\\ put.raw"},
        {"h#sh", ERole::Prerequisite, "h\\#sh"},
        {"C:\\Temp\\Data.inc", ERole::Target, "C\\:\\Temp\\Data.inc"},
        {"a$b", ERole::Prerequisite, "a$$b"},
        // '%' makes a pattern of a target for Make, not of a prerequisite.
        {"100%.raw", ERole::Target, "100\\%.raw"},
        {"/in/100%.raw", ERole::Prerequisite, "/in/100%.raw"},
        {"(a)b", ERole::Prerequisite, "(a)b"},
        {"~a", ERole::Prerequisite, "~a"},
        // A backslash before a blank is doubled, so that it stays itself.
        {"p\\ q", ERole::Prerequisite, "p\\\\\\ q"},
        {"two\\\\ q", ERole::Prerequisite, "two\\\\\\\\\\ q"},
        {"p\\%", ERole::Target, "p\\\\\\%"},
    };
    for (const auto& c : cases) {
        const CDepfileName name = EscapeDepfileName(c.strName, c.role);
        EXPECT_EQ(name.strEscaped, c.strEscaped) << c.strName;
        EXPECT_EQ(name.strRefusal, "") << c.strName;
    }
}

// Names that Make and Ninja cannot both read back are refused with the
// reason, whatever their role.
TEST(Depfile, NamesThatMakeOrNinjaWouldReadOtherwiseAreRefused) {
    const struct {
        const char* pszName;
        const char* pszWhy;
    } cases[] = {
        {"line\nbreak", "it holds a control character"},
        {"return\r", "it holds a control character"},
        {"tab\there", "it holds a control character"},
        {"a;b", "Ninja ends a name at ';'"},
        {"a|b", "Ninja ends a name at '|'"},
        {"it's", "Ninja ends a name at '''"},
        {"a*b", "Ninja ends a name at '*'"},
        {"a=b", "Make takes a line with '=' for an assignment"},
        {"a[1]", "Make takes '[' for a pattern of file names"},
        {"trailing\\", "it ends in a backslash, which would join it to the next line"},
        {"lib.a(member.o)", "Make takes a name that ends in \"(...)\" for a member of an archive"},
    };
    for (const auto& c : cases) {
        for (const EDepfileRole role : {EDepfileRole::Target, EDepfileRole::Prerequisite}) {
            EXPECT_EQ(EscapeDepfileName(c.pszName, role).strRefusal, c.pszWhy) << c.pszName;
        }
    }
    EXPECT_EQ(EscapeDepfileName("~/out.raw", EDepfileRole::Target).strRefusal,
              "Make takes a leading '~' for a home folder");
}

std::string DepfileText(const CRunFiles& files, const std::string& strProject,
                        const std::string& strDir) {
    std::string text;
    WriteDepfileText(files, strProject, strDir, [&text](std::string_view piece) { text += piece; });
    return text;
}

TEST(Depfile, TargetsAsNamedDependOnAbsolutePrerequisites) {
    const CRunFiles files{{"out.raw"}, std::nullopt, {"/data/in.bin", "rel in.bin"}};
    EXPECT_EQ(CheckDepfileNames(files, "p.svx", "/work/dir"), "");
    // Each prerequisite also has an empty rule of its own, as GCC's -MP
    // writes them: Make then goes on when one of them is gone.
    EXPECT_EQ(DepfileText(files, "p.svx", "/work/dir"),
              "out.raw: \\\n /work/dir/p.svx \\\n /data/in.bin \\\n "
              "/work/dir/rel\\ in.bin\n"
              "\n/work/dir/p.svx:\n\n/data/in.bin:\n\n/work/dir/rel\\ in.bin:\n");
    // Without an output file there is nothing to depend on.
    EXPECT_EQ(DepfileText({{}, std::nullopt, {"in.bin"}}, "p.svx", "/"), "");
    EXPECT_EQ(DepfileText({{}, CFrameSeries("f.pov", {0, 0, 1}), {"in.bin"}}, "p.svx", "/"), "");
}

// The frames are named as the text is written, in X order.
TEST(Depfile, EveryFrameIsATarget) {
    const CRunFiles files{{}, CFrameSeries("dir/f.pov", {3, 0, -1}), {}};
    EXPECT_EQ(DepfileText(files, "/p.svx", "/"),
              "dir/f00003.pov \\\n dir/f00002.pov \\\n dir/f00001.pov: \\\n /p.svx\n"
              "\n/p.svx:\n");
}

// Written in pieces, the text of many frames and inputs keeps its order:
// every target, the colon, every prerequisite, then their empty rules.
TEST(Depfile, ALongTextComesInPiecesInItsOrder) {
    CRunFiles files{{}, CFrameSeries("f.pov", {0, 20000, 1}), {}};
    for (int i = 0; i < 3000; ++i) {
        files.inputs.push_back("/in/" + std::string(40, 'x') + std::to_string(i));
    }
    std::size_t nPieces = 0;
    std::string text;
    WriteDepfileText(files, "/p.svx", "/", [&](std::string_view piece) {
        ++nPieces;
        text += piece;
    });
    EXPECT_GT(nPieces, 2u);
    EXPECT_TRUE(text.starts_with("f00000.pov \\\n f00001.pov \\\n "));
    const std::size_t nColon = text.find(": \\\n /p.svx \\\n /in/");
    EXPECT_EQ(nColon, text.find("f19999.pov") + 10);
    EXPECT_EQ(text.find("/in/" + std::string(40, 'x') + "2999 \\"), std::string::npos);
    EXPECT_NE(text.find("/in/" + std::string(40, 'x') + "2999\n\n/p.svx:\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("/in/" + std::string(40, 'x') + "2999:\n"));
}

TEST(Depfile, TheRefusalNamesTheFileAndWhy) {
    const CRunFiles files{{"out.raw"}, std::nullopt, {"in\x1b[2Kput.raw"}};
    EXPECT_EQ(CheckDepfileNames(files, "p.svx", "/d"),
              "A dependency file cannot name '/d/in\\x1b[2Kput.raw': it holds a control "
              "character.\nRename the file, or run without --depfile.");
    // Frames are checked by the name every one of them has but its number.
    EXPECT_NE(CheckDepfileNames({{}, CFrameSeries("a=b.pov", {0, 1000000, 1}), {}}, "p.svx", "/"),
              "");
}

// A project that reads an input file whose name Make and Ninja must both
// unescape, and a file that only serivox-gen writes.
class DepfileBuild : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(Input(), std::string("\x01\x02\x03\x04", 4));
        SaveTable("in put$1.raw", "4");
    }

    // table.svx: one byte formula reading strInput, X from 0 up to strEnd.
    void SaveTable(const std::string& strInput, const std::string& strEnd) const {
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "In", strInput, kDataSizeByte);
        SaveProject(m_dir.Path() / "table.svx", project,
                    MakeSettings(kFormatRaw, "unused.raw", "0", strEnd));
    }

    fs::path Input() const { return m_dir.Path() / "in put$1.raw"; }
    fs::path Table() const { return m_dir.Path() / "table.raw"; }

    // Puts every file of the build at the same time in the past, then the
    // one named later, as an edit would.
    void Age(const std::vector<fs::path>& newer = {}) {
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(2);
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            if (entry.is_regular_file()) {
                fs::last_write_time(entry.path(), past);
            }
        }
        for (const fs::path& path : newer) {
            fs::last_write_time(path, past + std::chrono::hours(1));
        }
    }

    // The rules of the README: table.raw made from table.svx by the tool,
    // with its dependency file.
    void WriteMakefile() const {
        WriteBytes(m_dir.Path() / "Makefile",
                   "table.raw: table.svx\n\t'" SERIVOX_GEN_PATH
                   "' --depfile table.d -o $@ table.svx\n-include table.d\n");
    }
    void WriteNinjaFile() const {
        WriteBytes(m_dir.Path() / "build.ninja",
                   "rule svx\n  command = '" SERIVOX_GEN_PATH
                   "' --depfile $out.d -o $out $in\n  depfile = $out.d\n  deps = gcc\n"
                   "build table.raw: svx table.svx\n");
    }

    CToolResult Run(const std::string& strProgram, const std::vector<std::string>& args) {
        return RunProgram(strProgram, args, m_dir.Path());
    }

    CTempDir m_dir;
};

TEST_F(DepfileBuild, MakeRunsTheToolAgainOnlyWhenAPrerequisiteChanged) {
    WriteMakefile();
    const CToolResult first = Run("make", {"--no-print-directory"});
    ASSERT_EQ(first.nExit, 0) << first.strOut << first.strErr;
    EXPECT_EQ(ReadBytes(Table()), std::string("\x01\x02\x03\x04", 4));

    // make -q: 0 when the target is up to date, 1 when it would be made.
    Age();
    EXPECT_EQ(Run("make", {"-q", "table.raw"}).nExit, 0);
    Age({Input()});
    EXPECT_EQ(Run("make", {"-q", "table.raw"}).nExit, 1);
    Age({m_dir.Path() / "table.svx"});
    EXPECT_EQ(Run("make", {"-q", "table.raw"}).nExit, 1);

    // Made again, it is up to date again.
    WriteBytes(Input(), std::string("\x05\x06\x07\x08", 4));
    ASSERT_EQ(Run("make", {}).nExit, 0);
    EXPECT_EQ(ReadBytes(Table()), std::string("\x05\x06\x07\x08", 4));
    EXPECT_EQ(Run("make", {"-q", "table.raw"}).nExit, 0);
}

// The project now reads another file and the one it read is gone: the
// build runs the tool again instead of stopping at the missing file.
TEST_F(DepfileBuild, MakeAndNinjaGoOnWhenAnInputFileIsRenamed) {
    WriteMakefile();
    WriteNinjaFile();
    for (const std::string strTool : {"make", "ninja"}) {
        const std::string strOld = strTool == "make" ? "in put$1.raw" : "make.raw";
        const std::string strNew = strTool == "make" ? "make.raw" : "ninja.raw";
        const CToolResult first = Run(strTool, {});
        ASSERT_EQ(first.nExit, 0) << first.strOut << first.strErr;
        SaveTable(strNew, "2");
        fs::rename(m_dir.Path() / strOld, m_dir.Path() / strNew);
        Age({m_dir.Path() / "table.svx"});
        const CToolResult again = Run(strTool, {});
        EXPECT_EQ(again.nExit, 0) << strTool << ": " << again.strOut << again.strErr;
        EXPECT_EQ(ReadBytes(Table()), std::string("\x01\x02", 2)) << strTool;
    }
}

TEST_F(DepfileBuild, NinjaRunsTheToolAgainOnlyWhenAPrerequisiteChanged) {
    WriteNinjaFile();
    const CToolResult first = Run("ninja", {});
    ASSERT_EQ(first.nExit, 0) << first.strOut << first.strErr;
    EXPECT_EQ(ReadBytes(Table()), std::string("\x01\x02\x03\x04", 4));
    const CToolResult deps = Run("ninja", {"-t", "deps"});
    EXPECT_NE(deps.strOut.find(Input().string() + "\n"), std::string::npos) << deps.strOut;

    const std::string strUpToDate = "ninja: no work to do.\n";
    Age();
    EXPECT_EQ(Run("ninja", {"-n"}).strOut, strUpToDate);
    Age({Input()});
    EXPECT_NE(Run("ninja", {"-n"}).strOut, strUpToDate);
    Age({m_dir.Path() / "table.svx"});
    EXPECT_NE(Run("ninja", {"-n"}).strOut, strUpToDate);

    WriteBytes(Input(), std::string("\x05\x06\x07\x08", 4));
    ASSERT_EQ(Run("ninja", {}).nExit, 0);
    EXPECT_EQ(ReadBytes(Table()), std::string("\x05\x06\x07\x08", 4));
    EXPECT_EQ(Run("ninja", {"-n"}).strOut, strUpToDate);
}

TEST_F(DepfileBuild, NoDependencyFileAfterAFailedRunOrWhereItCannotGo) {
    // The input file is missing: a file error, and no dependency file.
    fs::remove(Input());
    const CToolResult failed =
        RunTool({"--depfile", "t.d", "-o", "t.raw", "table.svx"}, m_dir.Path());
    EXPECT_EQ(failed.nExit, 1);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "t.d"));

    WriteBytes(Input(), "\x01");
    const CToolResult nowhere =
        RunTool({"--depfile", "missing/t.d", "-o", "t.raw", "table.svx"}, m_dir.Path());
    EXPECT_EQ(nowhere.nExit, 1);
    EXPECT_EQ(
        nowhere.strErr.rfind("serivox-gen: cannot write the dependency file missing/t.d: ", 0), 0u)
        << nowhere.strErr;
    EXPECT_TRUE(fs::exists(m_dir.Path() / "t.raw"));
}

// A C header in a build: the header depends on what a run of the project
// reads, as a data file does.
TEST_F(DepfileBuild, TheCHeaderDependsOnWhatTheProjectReads) {
    const CToolResult made =
        RunTool({"-f", "c", "-o", "table.h", "--depfile", "table.d", "table.svx"}, m_dir.Path());
    ASSERT_EQ(made.nExit, 0) << made.strErr;
    EXPECT_NE(ReadBytes(m_dir.Path() / "table.h").find("In[4] = {"), std::string::npos);
    const std::string strDir = m_dir.Path().string();
    EXPECT_EQ(ReadBytes(m_dir.Path() / "table.d"),
              "table.h: \\\n " + strDir + "/table.svx \\\n " + strDir + "/in\\ put$$1.raw\n\n" +
                  strDir + "/table.svx:\n\n" + strDir + "/in\\ put$$1.raw:\n");
}

// A dependency file named like a file the run reads or writes would destroy
// it: refused before anything is written, whatever name leads there.
TEST_F(DepfileBuild, ADependencyFileOverAFileTheRunReadsOrWritesIsRefused) {
    WriteBytes(Table(), "old table");
    const std::string strInput = ReadBytes(Input());
    const std::string strProject = ReadBytes(m_dir.Path() / "table.svx");
    const struct {
        const char* pszDepfile;
        const char* pszRole;
    } cases[] = {
        {"table.svx", "the project file"},
        {"./in put$1.raw", "an input file"},
        {"table.raw", "a file the run writes"},
    };
    for (const auto& c : cases) {
        const CToolResult refused =
            RunTool({"--depfile", c.pszDepfile, "-o", "table.raw", "table.svx"}, m_dir.Path());
        EXPECT_EQ(refused.nExit, 1) << c.pszDepfile;
        EXPECT_NE(refused.strErr.find(std::string("The dependency file is the same file as ") +
                                      c.pszRole),
                  std::string::npos)
            << refused.strErr;
    }
    const CToolResult header =
        RunTool({"-f", "c", "-o", "table.h", "--depfile", "table.h", "table.svx"}, m_dir.Path());
    EXPECT_EQ(header.nExit, 1) << header.strErr;
    EXPECT_FALSE(fs::exists(m_dir.Path() / "table.h"));
    EXPECT_EQ(ReadBytes(Table()), "old table");
    EXPECT_EQ(ReadBytes(Input()), strInput);
    EXPECT_EQ(ReadBytes(m_dir.Path() / "table.svx"), strProject);
}

// Input files whose names hold what Make and Ninja treat specially: both
// read the dependency file back with the names as they are, and run the
// tool again exactly when the file changed.
TEST_F(DepfileBuild, MakeAndNinjaReadNamesWithTheCharactersTheyTreatSpecially) {
    WriteMakefile();
    WriteNinjaFile();
    for (const std::string strName :
         {"sp ace.raw", "h#sh.raw", "d$llar$1.raw", "100%.raw", "co:lon.raw", "all # $ % : .raw"}) {
        const fs::path input = m_dir.Path() / strName;
        WriteBytes(input, "\x01\x02");
        SaveTable(strName, "2");
        for (const std::string strTool : {"make", "ninja"}) {
            fs::remove(Table());
            const CToolResult first = Run(strTool, {});
            ASSERT_EQ(first.nExit, 0)
                << strTool << ", " << strName << ": " << first.strOut << first.strErr;
            Age();
            const std::vector<std::string> check = strTool == "make"
                                                       ? std::vector<std::string>{"-q", "table.raw"}
                                                       : std::vector<std::string>{"-n"};
            const auto isUpToDate = [&] {
                const CToolResult result = Run(strTool, check);
                return strTool == "make" ? result.nExit == 0
                                         : result.strOut == "ninja: no work to do.\n";
            };
            EXPECT_TRUE(isUpToDate()) << strTool << ", " << strName;
            Age({input});
            EXPECT_FALSE(isUpToDate()) << strTool << ", " << strName;
        }
        const CToolResult deps = Run("ninja", {"-t", "deps"});
        EXPECT_NE(deps.strOut.find("    " + input.string() + "\n"), std::string::npos)
            << strName << ": " << deps.strOut;
        fs::remove(input);
    }
}

// Make takes a target with '%' for a pattern unless the '%' is escaped.
TEST_F(DepfileBuild, ATargetWithAPercentSignIsNoPatternForMake) {
    WriteBytes(m_dir.Path() / "Makefile",
               "100\\%.raw: table.svx\n\t'" SERIVOX_GEN_PATH
               "' --depfile t.d -o '100%.raw' table.svx\n-include t.d\n");
    // Nor is it the default goal.
    const CToolResult first = Run("make", {"100%.raw"});
    ASSERT_EQ(first.nExit, 0) << first.strOut << first.strErr;
    EXPECT_EQ(ReadBytes(m_dir.Path() / "100%.raw"), std::string("\x01\x02\x03\x04", 4));
    Age();
    EXPECT_EQ(Run("make", {"-q", "100%.raw"}).nExit, 0);
    Age({Input()});
    EXPECT_EQ(Run("make", {"-q", "100%.raw"}).nExit, 1);
}

// A name that Make and Ninja cannot both read back (Make once stopped with
// "missing separator" until the file was deleted) is refused before the
// run: nothing is written, and the dependency file there stays as it was.
TEST_F(DepfileBuild, ANameThatMakeOrNinjaCannotReadBackIsRefusedBeforeTheRun) {
    for (const auto& [strName, strCharacter] :
         {std::pair<std::string, std::string>{"semi;colon.raw", ";"}, {"pi|pe.raw", "|"}}) {
        WriteBytes(m_dir.Path() / strName, "\x01\x02");
        SaveTable(strName, "2");
        WriteBytes(m_dir.Path() / "table.d", "table.raw: table.svx\n");
        const CToolResult refused =
            RunTool({"--depfile", "table.d", "-o", "table.raw", "table.svx"}, m_dir.Path());
        EXPECT_EQ(refused.nExit, 1);
        EXPECT_EQ(refused.strErr, "File Error...\nA dependency file cannot name '" +
                                      (m_dir.Path() / strName).string() +
                                      "': Ninja ends a name at '" + strCharacter +
                                      "'.\nRename the file, or run without --depfile.\n");
        EXPECT_FALSE(fs::exists(Table()));
        EXPECT_EQ(ReadBytes(m_dir.Path() / "table.d"), "table.raw: table.svx\n");
    }
}

}  // namespace
