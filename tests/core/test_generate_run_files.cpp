// The files of a run as ListRunFiles works them out without running: they
// must be exactly the files a real run writes, and the input files it opens.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "generate/generation_run.h"
#include "generate/run_files.h"
#include "test_generate_support.h"

namespace {

// Every regular file in dir, by full path.
std::set<std::string> FilesIn(const std::string& strDir) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(strDir)) {
        files.insert(entry.path().string());
    }
    return files;
}

TEST(RunFiles, TheOutputsAreTheFilesARunWrites) {
    const struct {
        const char* pszWhat;
        int nFormat;
        const char* pszOutput;
        const char* pszStart;
        const char* pszEnd;
        const char* pszStep;
    } cases[] = {
        {"raw", kFormatRaw, "out.raw", "0", "10", "1"},
        {"asm", kFormatAsm, "out.inc", "0", "10", "1"},
        {"asm-lf", kFormatAsmLf, "out.inc", "5", "-5", "-2"},
        {"pov rising by 3", kFormatPov, "frame.pov", "0", "10", "3"},
        {"pov falling", kFormatPov, "frame.inc", "4", "1", "-1"},
        {"pov without a frame extension", kFormatPov, "scene", "7", "9", "1"},
        {"pov at the top of the range", kFormatPov, "f.dat", "2147483640", "2147483647", "5"},
        {"pov with a step away from the end", kFormatPov, "f.pov", "0", "10", "-1"},
        {"pov with a step of zero", kFormatPov, "f.pov", "0", "10", "0"},
        {"no format", kFormatNone, "none.raw", "0", "10", "1"},
    };
    for (const auto& c : cases) {
        CTempDir temp;
        CProject project;
        AddExpression(project, "A", "%x");
        const CProjectSettings settings{c.nFormat,  true,     temp.Path(c.pszOutput),
                                        c.pszStart, c.pszEnd, c.pszStep};
        const CRunFiles listed = ListRunFiles(project, settings);
        CGenerationRun(project, settings, nullptr).Run();
        EXPECT_EQ(std::set<std::string>(listed.outputs.begin(), listed.outputs.end()),
                  FilesIn(temp.Path("")))
            << c.pszWhat;
        EXPECT_EQ(listed.outputs.size(), FilesIn(temp.Path("")).size()) << c.pszWhat;
        EXPECT_TRUE(listed.inputs.empty()) << c.pszWhat;
    }
}

TEST(RunFiles, FramesComeInXOrder) {
    CProject project;
    AddExpression(project, "A", "%x");
    const CRunFiles listed = ListRunFiles(project, {kFormatPov, true, "dir/f.pov", "3", "0", "-1"});
    EXPECT_EQ(listed.outputs,
              (std::vector<std::string>{"dir/f00003.pov", "dir/f00002.pov", "dir/f00001.pov"}));
}

TEST(RunFiles, EveryInputFileOnceInListOrderIncludedOrNot) {
    CProject project;
    AddInput(project, "B", "b.bin", 0, 0);
    AddExpression(project, "E", "a.bin");  // an expression's text is no file
    AddInput(project, "A", "a.bin", 1, 0, false);
    AddInput(project, "B2", "b.bin", 2, 1);
    AddInput(project, "Spaced", "with space.bin", 0, 0);
    const CRunFiles listed = ListRunFiles(project, CProjectSettings());
    EXPECT_EQ(listed.inputs, (std::vector<std::string>{"b.bin", "a.bin", "with space.bin"}));
    EXPECT_EQ(listed.outputs, (std::vector<std::string>{CProjectSettings().m_strOutputFile}));
}

}  // namespace
