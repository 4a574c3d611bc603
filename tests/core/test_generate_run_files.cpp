// The files of a run as ListRunFiles works them out without running: they
// must be exactly the files a real run writes, and the input files it opens.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generate/generation_run.h"
#include "generate/run_files.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// The file names of paths.
std::set<std::string> NamesOf(const std::vector<std::string>& paths) {
    // A set drops duplicates and order, so a name listed twice looks the same as one listed once.
    // The tests that use it compare the number of entries separately.
    std::set<std::string> names;
    for (const std::string& strPath : paths) {
        names.insert(std::filesystem::path(strPath).filename().string());
    }
    return names;
}

// Every file the run writes, the frames named one by one.
std::vector<std::string> OutputsOf(const CRunFiles& files) {
    // Starts from a copy of the plain outputs and adds the frames behind them, so files stays
    // untouched and the frames keep the order of their index.
    std::vector<std::string> outputs = files.outputs;
    if (files.frames) {
        // This builds the whole list in memory, so it suits short ranges only. The test over the
        // whole 32-bit range asks for single names through NameAt instead.
        for (std::uint64_t k = 0; k < files.frames->Count(); ++k) {
            outputs.push_back(files.frames->NameAt(k));
        }
    }
    return outputs;
}

// Each case lists the files first and runs afterwards, in a directory of its own, so whatever the
// directory holds at the end comes from that one run. A case that writes nothing must give an
// empty list.
TEST(RunFiles, TheOutputsAreTheFilesARunWrites) {
    // The end of a range is not part of it: 0 to 10 by 3 gives X = 0, 3, 6, 9, and 5 to -5 by -2
    // gives 5, 3, 1, -1, -3. At the top of the range the frames are 2147483640 and 2147483645, and
    // the next X would no longer fit in 32 bits.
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
        const std::vector<std::string> outputs = OutputsOf(ListRunFiles(project, settings));
        CGenerationRun(project, settings, nullptr).Run();
        EXPECT_EQ(NamesOf(outputs), DirectoryEntries(temp.Path())) << c.pszWhat;
        // Catches a file listed twice, which the comparison of sets above cannot see.
        EXPECT_EQ(outputs.size(), DirectoryEntries(temp.Path()).size()) << c.pszWhat;
        for (const std::string& strOutput : outputs) {
            EXPECT_EQ(std::filesystem::path(strOutput).parent_path(), temp.Path()) << strOutput;
        }
        // The only formula is an expression, so there is no input file to name.
        EXPECT_TRUE(ListRunFiles(project, settings).inputs.empty()) << c.pszWhat;
    }
}

TEST(RunFiles, FramesComeInXOrder) {
    CProject project;
    AddExpression(project, "A", "%x");
    const CRunFiles listed = ListRunFiles(project, {kFormatPov, true, "dir/f.pov", "3", "0", "-1"});
    EXPECT_EQ(OutputsOf(listed),
              (std::vector<std::string>{"dir/f00003.pov", "dir/f00002.pov", "dir/f00001.pov"}));
    // Frames are held in frames alone. If they stood in outputs too, OutputsOf would name them
    // twice.
    EXPECT_TRUE(listed.outputs.empty());
}

// A run over the whole 32-bit range has as many frames as no list could
// hold: they are named one by one when asked for.
TEST(RunFiles, TheFramesOfAWholeRangeAreNamedWhenAskedFor) {
    CProject project;
    AddExpression(project, "A", "%x");
    const CRunFiles listed =
        ListRunFiles(project, {kFormatPov, true, "f.pov", "-2147483648", "2147483647", "1"});
    ASSERT_TRUE(listed.frames.has_value());
    // 2147483647 - (-2147483648) = 4294967295, the end itself being left out. The count needs an
    // unsigned or wider type than the X values have.
    EXPECT_EQ(listed.frames->Count(), 4294967295u);
    // The name carries the digits of X without its sign. The last index, 4294967294, gives X =
    // -2147483648 + 4294967294 = 2147483646.
    EXPECT_EQ(listed.frames->NameAt(0), "f2147483648.pov");
    EXPECT_EQ(listed.frames->NameAt(4294967294u), "f2147483646.pov");
}

// An input path named by two formulae is listed once, at its first place, so b.bin comes before
// a.bin. Formula A is not included, yet its file is still listed.
TEST(RunFiles, EveryInputFileOnceInListOrderIncludedOrNot) {
    CProject project;
    AddFileInput(project, "B", "b.bin", kDataSizeByte);
    AddExpression(project, "E", "a.bin");  // an expression's text is no file
    AddFileInput(project, "A", "a.bin", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
    AddFileInput(project, "B2", "b.bin", kDataSizeDoubleWord);
    AddFileInput(project, "Spaced", "with space.bin");
    const CRunFiles listed = ListRunFiles(project, CProjectSettings());
    EXPECT_EQ(listed.inputs, (std::vector<std::string>{"b.bin", "a.bin", "with space.bin"}));
    EXPECT_EQ(listed.outputs, (std::vector<std::string>{CProjectSettings().m_strOutputFile}));
}

}  // namespace
