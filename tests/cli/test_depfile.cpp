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
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"plain/name.inc", "plain/name.inc"},
        {"in put.raw", "in\\ put.raw"},
        {"tab\there", "tab\\\there"},
        {"h#sh", "h\\#sh"},
        {"C:\\Temp\\Data.inc", "C\\:\\Temp\\Data.inc"},
        {"a$b", "a$$b"},
        // A backslash before a blank is doubled, so that it stays itself.
        {"p\\ q", "p\\\\\\ q"},
        {"two\\\\ q", "two\\\\\\\\\\ q"},
        {"line\nbreak", std::nullopt},
        {"return\r", std::nullopt},
        {"trailing\\", std::nullopt},
    };
    for (const auto& [strName, expected] : cases) {
        EXPECT_EQ(EscapeDepfileName(strName), expected) << strName;
    }
}

TEST(Depfile, TargetsAsNamedDependOnAbsolutePrerequisites) {
    const CRunFiles files{{"f00000.pov", "/abs/f00001.pov"}, {"/data/in.bin", "rel in.bin"}};
    const CDepfileText depfile = FormatDepfile(files, "p.svx", "/work/dir");
    EXPECT_EQ(depfile.strError, "");
    // Each prerequisite also has an empty rule of its own, as GCC's -MP
    // writes them: Make then goes on when one of them is gone.
    EXPECT_EQ(depfile.strText,
              "f00000.pov \\\n /abs/f00001.pov: \\\n /work/dir/p.svx \\\n /data/in.bin \\\n "
              "/work/dir/rel\\ in.bin\n"
              "\n/work/dir/p.svx:\n\n/data/in.bin:\n\n/work/dir/rel\\ in.bin:\n");
    // Without an output file there is nothing to depend on.
    EXPECT_EQ(FormatDepfile({{}, {"in.bin"}}, "p.svx", "/").strText, "");
    EXPECT_EQ(FormatDepfile({{"out\n"}, {}}, "p.svx", "/").strError,
              "a dependency file cannot name 'out\n'");
}

// A project that reads an input file whose name Make and Ninja must both
// unescape, and a file that only serivox-gen writes.
class DepfileBuild : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(Input(), std::string("\x01\x02\x03\x04", 4));
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "In", "in put$1.raw", kDataSizeByte);
        SaveProject(m_dir.Path() / "table.svx", project,
                    MakeSettings(kFormatRaw, "unused.raw", "0", "4"));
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

    CToolResult Run(const std::string& strProgram, const std::vector<std::string>& args) {
        return RunProgram(strProgram, args, m_dir.Path());
    }

    CTempDir m_dir;
};

TEST_F(DepfileBuild, MakeRunsTheToolAgainOnlyWhenAPrerequisiteChanged) {
    WriteBytes(m_dir.Path() / "Makefile",
               "table.raw: table.svx\n\t'" SERIVOX_GEN_PATH
               "' --depfile table.d -o $@ table.svx\n-include table.d\n");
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
    WriteBytes(m_dir.Path() / "Makefile",
               "table.raw: table.svx\n\t'" SERIVOX_GEN_PATH
               "' --depfile table.d -o $@ table.svx\n-include table.d\n");
    WriteBytes(m_dir.Path() / "build.ninja",
               "rule svx\n  command = '" SERIVOX_GEN_PATH
               "' --depfile $out.d -o $out $in\n  depfile = $out.d\n  deps = gcc\n"
               "build table.raw: svx table.svx\n");
    for (const std::string strTool : {"make", "ninja"}) {
        const std::string strOld = strTool == "make" ? "in put$1.raw" : "make.raw";
        const std::string strNew = strTool == "make" ? "make.raw" : "ninja.raw";
        const CToolResult first = Run(strTool, {});
        ASSERT_EQ(first.nExit, 0) << first.strOut << first.strErr;
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "In", strNew, kDataSizeByte);
        SaveProject(m_dir.Path() / "table.svx", project,
                    MakeSettings(kFormatRaw, "unused.raw", "0", "2"));
        fs::rename(m_dir.Path() / strOld, m_dir.Path() / strNew);
        Age({m_dir.Path() / "table.svx"});
        const CToolResult again = Run(strTool, {});
        EXPECT_EQ(again.nExit, 0) << strTool << ": " << again.strOut << again.strErr;
        EXPECT_EQ(ReadBytes(Table()), std::string("\x01\x02", 2)) << strTool;
    }
}

TEST_F(DepfileBuild, NinjaRunsTheToolAgainOnlyWhenAPrerequisiteChanged) {
    WriteBytes(m_dir.Path() / "build.ninja",
               "rule svx\n  command = '" SERIVOX_GEN_PATH
               "' --depfile $out.d -o $out $in\n  depfile = $out.d\n  deps = gcc\n"
               "build table.raw: svx table.svx\n");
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

}  // namespace
