// serivox-gen writes exactly what the core's generation run writes for the
// same project and settings, with the command line's overrides applied.
#include <gtest/gtest.h>

#include <functional>

#include "generate/generation_run.h"
#include "project_builder.h"
#include "projectfile/project_file.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

class GenerateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Out());
        // 3.5 words: the last item is only partly there, then the file ends.
        // Every word fits a signed word, so the runs warn of nothing.
        WriteBytes(m_dir.Path() / "in.bin", std::string("\x12\x34\x7F\x01\x00\x80\x7F", 7));
    }

    fs::path Out() const { return m_dir.Path() / "out"; }
    fs::path ProjectPath() const { return m_dir.Path() / "project.svx"; }

    // Formulae of every size and both byte orders, a file input that is not
    // included, a reference to it and to the range values, negative values.
    void SaveMixedProject(int nFormat, const std::string& strOutputName, bool bOverwrite = true) {
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "In", (m_dir.Path() / "in.bin").string(), kDataSizeWord,
                     kByteOrderMostSignificantFirst, false);
        AddExpression(project, "A", "-(*(%x, 3), 5)", kDataSizeByte,
                      kByteOrderLeastSignificantFirst);
        AddExpression(project, "B", "%in", kDataSizeWord, kByteOrderMostSignificantFirst);
        AddExpression(project, "C", "+(%a, %b, %xMin, *(1000, %xStep))", kDataSizeDoubleWord,
                      kByteOrderLeastSignificantFirst);
        AddExpression(project, "D", "-(0, %x)", kDataSizeWord, kByteOrderLeastSignificantFirst,
                      false);
        AddExpression(project, "E", "/(%x, 4)", kDataSizeWord, kByteOrderMostSignificantFirst);
        SaveProject(
            ProjectPath(), project,
            MakeSettings(nFormat, (Out() / strOutputName).string(), "0", "10", "1", bOverwrite));
    }

    // What the core writes in-process for the saved project, with adjust
    // applied to its settings; the output directory is emptied afterwards.
    std::map<std::string, std::string> CoreOutput(
        const std::function<void(CProjectSettings&)>& adjust) {
        CLoadResult loaded = LoadProjectFile(ProjectPath().string());
        EXPECT_EQ(loaded.status, CLoadResult::Status::Loaded);
        if (!loaded.project) {
            return {};
        }
        adjust(loaded.settings);
        const std::optional<CNotice> report =
            CGenerationRun(*loaded.project, loaded.settings, nullptr).Run();
        EXPECT_FALSE(report) << report->strCaption << "\n" << report->strText;
        std::map<std::string, std::string> files = ReadTree(Out());
        ClearOut();
        return files;
    }

    // Runs the tool on the saved project; returns what it left in out/.
    std::map<std::string, std::string> ToolOutput(const std::vector<std::string>& options) {
        std::vector<std::string> args = options;
        args.push_back(ProjectPath().string());
        const CToolResult result = RunTool(args, m_dir.Path());
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        EXPECT_EQ(result.strErr, "");
        EXPECT_EQ(result.strOut, "");
        std::map<std::string, std::string> files = ReadTree(Out());
        ClearOut();
        return files;
    }

    void ClearOut() {
        fs::remove_all(Out());
        fs::create_directory(Out());
    }

    CTempDir m_dir;
};

struct CFormatCase {
    int nFileFormat;
    std::vector<std::string> options;
    int nRunFormat;
    size_t nFiles;
};

TEST_F(GenerateTest, EveryFormatWritesTheCoreBytes) {
    const CFormatCase cases[] = {
        {kFormatRaw, {}, kFormatRaw, 1},
        {kFormatAsm, {}, kFormatAsm, 1},
        {kFormatAsmLf, {}, kFormatAsmLf, 1},
        {kFormatPov, {}, kFormatPov, 10},
        {kFormatAsm, {"-f", "raw"}, kFormatRaw, 1},
        {kFormatRaw, {"--format=asm"}, kFormatAsm, 1},
        {kFormatRaw, {"-f2"}, kFormatAsmLf, 1},
        {kFormatRaw, {"--format", "pov"}, kFormatPov, 10},
        {kFormatPov, {"-f", "1"}, kFormatAsm, 1},
        {kFormatAsm, {"-f", "asm-lf"}, kFormatAsmLf, 1},
    };
    for (const CFormatCase& c : cases) {
        SCOPED_TRACE("file format " + std::to_string(c.nFileFormat) + ", run format " +
                     std::to_string(c.nRunFormat));
        SaveMixedProject(c.nFileFormat, "data.dat");
        const auto expected = CoreOutput([&](CProjectSettings& s) { s.m_nFormat = c.nRunFormat; });
        ASSERT_EQ(expected.size(), c.nFiles);
        EXPECT_EQ(ToolOutput(c.options), expected);
    }
}

struct COverrideCase {
    std::vector<std::string> options;
    std::function<void(CProjectSettings&)> adjust;
};

TEST_F(GenerateTest, OverridesChangeOnlyThisRun) {
    const std::string strOther = (Out() / "other.inc").string();
    const COverrideCase cases[] = {
        {{"-o", strOther}, [&](CProjectSettings& s) { s.m_strOutputFile = strOther; }},
        {{"--output=" + strOther}, [&](CProjectSettings& s) { s.m_strOutputFile = strOther; }},
        // Each part is read as the range fields read it: up to the first
        // character that is not part of a decimal number.
        {{"-r", " 2x:9:3"},
         [](CProjectSettings& s) {
             s.m_strRangeStart = "2";
             s.m_strRangeEnd = "9";
             s.m_strRangeStep = "3";
         }},
        {{"--range=8:-1:-2"},
         [](CProjectSettings& s) {
             s.m_strRangeStart = "8";
             s.m_strRangeEnd = "-1";
             s.m_strRangeStep = "-2";
         }},
        {{"-r4:7"},
         [](CProjectSettings& s) {
             s.m_strRangeStart = "4";
             s.m_strRangeEnd = "7";
             s.m_strRangeStep = "1";
         }},
        {{"-f", "asm-lf", "-r", "1:3", "-o", strOther},
         [&](CProjectSettings& s) {
             s.m_nFormat = kFormatAsmLf;
             s.m_strRangeStart = "1";
             s.m_strRangeEnd = "3";
             s.m_strOutputFile = strOther;
         }},
    };
    SaveMixedProject(kFormatAsm, "data.inc");
    const std::string savedBytes = ReadBytes(ProjectPath());
    for (const COverrideCase& c : cases) {
        SCOPED_TRACE(c.options.front());
        const auto expected = CoreOutput(c.adjust);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(ToolOutput(c.options), expected);
    }
    EXPECT_EQ(ReadBytes(ProjectPath()), savedBytes) << "the project file must not change";
}

TEST_F(GenerateTest, RelativePathsAreTakenFromTheCurrentDirectory) {
    const fs::path work = m_dir.Path() / "work";
    fs::create_directory(work);
    WriteBytes(work / "items.bin", "\x05\x06\x07");
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "Item", "items.bin", kDataSizeByte, kByteOrderMostSignificantFirst, true);
    SaveProject(ProjectPath(), project, MakeSettings(kFormatRaw, "rel.raw", "0", "4"));

    CToolResult result = RunTool({ProjectPath().string()}, work);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(work / "rel.raw"), std::string("\x05\x06\x07\x00", 4));

    result = RunTool({"-o", "again.raw", "-r", "1:3", ProjectPath().string()}, work);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    // The input is read from its start whatever X is.
    EXPECT_EQ(ReadBytes(work / "again.raw"), "\x05\x06");
}

struct COverwriteCase {
    bool bProjectOverwrite;
    std::vector<std::string> options;
    bool bReplaced;
};

TEST_F(GenerateTest, OverwriteOptionsDecideAboutAnExistingFile) {
    const COverwriteCase cases[] = {
        {false, {}, false},
        {false, {"--overwrite"}, true},
        {true, {}, true},
        {true, {"--no-overwrite"}, false},
        {true, {"--overwrite", "--no-overwrite"}, false},
        {false, {"--no-overwrite", "--overwrite"}, true},
    };
    for (const COverwriteCase& c : cases) {
        SCOPED_TRACE(std::string("project overwrite ") + (c.bProjectOverwrite ? "on" : "off") +
                     (c.options.empty() ? "" : ", " + c.options.back()));
        SaveMixedProject(kFormatRaw, "data.raw", c.bProjectOverwrite);
        const fs::path target = Out() / "data.raw";
        WriteBytes(target, "keep me");
        std::vector<std::string> args = c.options;
        args.push_back(ProjectPath().string());
        const CToolResult result = RunTool(args, m_dir.Path());
        if (c.bReplaced) {
            EXPECT_EQ(result.nExit, 0) << result.strErr;
            EXPECT_EQ(result.strErr, "");
            EXPECT_EQ(ReadBytes(target).size(), 10u * (1 + 2 + 4 + 2));
        } else {
            EXPECT_EQ(result.nExit, 1);
            EXPECT_EQ(result.strErr,
                      "File Error...\nYou have the 'Overwrite' option off and the output file "
                      "already exists:\n" +
                          target.string() + "\n");
            EXPECT_EQ(ReadBytes(target), "keep me");
        }
    }
}

// A good table is not lost to a formula that fails: the file stays byte for
// byte in the formats of one file and the C header, and where there was none,
// none is made; the report and the exit status are those of the failure.
TEST_F(GenerateTest, ACalculationErrorLeavesTheTableAsItWas) {
    const std::string kReport =
        "Calculation error...\nAn error has occured during the calculation of a formula. "
        "Details...\n\n------  Formula:  'Inv'  ------\nDivide by zero error!\n/(1, -(%x, "
        "100))\n\nX = 100.000000\n";
    const std::string kGood(256, 'g');
    const struct {
        int nFormat;
        std::vector<std::string> options;
        const char* pszFile;
    } cases[] = {
        {kFormatRaw, {}, "sine.raw"},
        {kFormatAsm, {}, "sine.raw"},
        {kFormatAsmLf, {}, "sine.raw"},
        {kFormatRaw, {"-f", "c"}, "sine.h"},
    };
    for (const auto& c : cases) {
        for (const bool bThere : {true, false}) {
            SCOPED_TRACE(std::string(c.pszFile) + " in format " + std::to_string(c.nFormat) +
                         (bThere ? ", there before" : ", none before"));
            CProject project = CProject::MakeEmpty();
            AddExpression(project, "Inv", "/(1, -(%x, 100))", kDataSizeByte);
            SaveProject(ProjectPath(), project,
                        MakeSettings(c.nFormat, (Out() / "sine.raw").string(), "0", "256"));
            if (bThere) {
                WriteBytes(Out() / c.pszFile, kGood);
            }
            std::vector<std::string> args = c.options;
            args.push_back(ProjectPath().string());
            const CToolResult result = RunTool(args, m_dir.Path());
            EXPECT_EQ(result.nExit, 1);
            EXPECT_EQ(result.strErr, kReport);
            std::map<std::string, std::string> expected;
            if (bThere) {
                expected[c.pszFile] = kGood;
            }
            EXPECT_EQ(ReadTree(Out()), expected);
            ClearOut();
        }
    }
}

// The file holds what the data size holds: the run says how many values do
// not fit, on standard error, and still succeeds. --check is the strict one.
TEST_F(GenerateTest, ValuesThatDoNotFitAreWarnedOfAndTheRunSucceeds) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Cosine", "*(150, cos(*(%x, /(%pi, 128))))", kDataSizeByte);
    const fs::path output = Out() / "cos.raw";
    SaveProject(ProjectPath(), project, MakeSettings(kFormatRaw, output.string(), "0", "256"));
    const CToolResult result = RunTool({ProjectPath().string()}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strErr,
              "serivox-gen: warning: " + output.string() +
                  " holds 256 values; 88 do not fit a signed byte (first at X = 0)\n");
    EXPECT_EQ(ReadBytes(output).size(), 256u);
    EXPECT_EQ(RunTool({"--check", ProjectPath().string()}, m_dir.Path()).nExit, 3);
}

}  // namespace
