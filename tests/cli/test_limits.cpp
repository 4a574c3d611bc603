// serivox-gen within limits: the memory a run holds stays within its budget
// whatever the count of formulae and threads, and a run that cannot get the
// memory or the threads it asks for ends with a report, never an abort.
// Memory is measured as the peak of the child process, never by time.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// The address sanitizer reserves far more address space than any limit
// here, and measures memory of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long kKiBPerMiB = 1024;
// What a run may hold besides the project itself.
constexpr long kBudgetMiB = 64;

// Many formulae, of which one is included, over enough X for chunks on four
// threads: each formula's block of X once took memory in proportion to the
// formulae times the threads.
class ManyFormulae : public ::testing::Test {
protected:
    static constexpr int kFormulae = 100000;

    void SetUp() override {
        if (kSanitized) {
            GTEST_SKIP() << "peak memory is not measured under the address sanitizer";
        }
        CProject project = CProject::MakeEmpty();
        for (int i = 0; i < kFormulae; ++i) {
            AddExpression(project, "f" + std::to_string(i), "1", kDataSizeByte,
                          kByteOrderLeastSignificantFirst, i == 0);
        }
        SaveProject(m_dir.Path() / "many.svx", project,
                    MakeSettings(kFormatRaw, "many.raw", "0", "2048"));
        fs::create_directory(m_dir.Path() / "out");
    }

    CToolResult Run(const std::vector<std::string>& args, int nThreads) {
        return RunTool(args, m_dir.Path(), {{{"SERIVOX_THREADS", std::to_string(nThreads)}}});
    }

    CTempDir m_dir;
};

TEST_F(ManyFormulae, ARunHoldsNoMoreThanItsBudgetBesidesTheProjectOnOneAndFourThreads) {
    // Loading the project and listing it: the project itself.
    const CToolResult listed = Run({"--list", "many.svx"}, 1);
    ASSERT_EQ(listed.nExit, 0) << listed.strErr;
    for (const int nThreads : {1, 4}) {
        for (const std::string strFormat : {"raw", "pov", "c"}) {
            const CToolResult run =
                Run({"-f", strFormat, "-o", "out/m." + strFormat, "many.svx"}, nThreads);
            ASSERT_EQ(run.nExit, 0) << run.strErr;
            EXPECT_LT(run.nPeakRssKiB - listed.nPeakRssKiB, kBudgetMiB * kKiBPerMiB)
                << strFormat << " on " << nThreads << " threads: " << run.nPeakRssKiB
                << " KiB at the peak, the project alone " << listed.nPeakRssKiB << " KiB";
        }
    }
}

}  // namespace

// The arrays of a header are written formula by formula, but the run makes
// them X by X: beyond a budget the values wait in a file, not in memory.
TEST(LongArrays, ACHeaderOfMillionsOfValuesHoldsNoMoreThanItsBudget) {
    if (kSanitized) {
        GTEST_SKIP() << "peak memory is not measured under the address sanitizer";
    }
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Ramp", "%x", kDataSizeDoubleWord);
    AddExpression(project, "Half", "/(%x, 2)", kDataSizeWord);
    SaveProject(dir.Path() / "long.svx", project,
                MakeSettings(kFormatRaw, "long.raw", "0", "4000000"));
    const CToolResult listed = RunTool({"--list", "long.svx"}, dir.Path());
    ASSERT_EQ(listed.nExit, 0) << listed.strErr;
    const CToolResult run = RunTool({"-f", "c", "-o", "long.h", "long.svx"}, dir.Path());
    ASSERT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_LT(run.nPeakRssKiB - listed.nPeakRssKiB, kBudgetMiB * kKiBPerMiB)
        << run.nPeakRssKiB << " KiB at the peak";
    const std::string header = ReadBytes(dir.Path() / "long.h");
    EXPECT_NE(header.find("static const int32_t Ramp[4000000] = {\n          0,       1,"),
              std::string::npos);
    EXPECT_NE(
        header.find(" 3999999\n};\n\nstatic const int16_t Half[4000000] = {\n         0,      0,"),
        std::string::npos);
    // The words wrap: 3999999 / 2 is 1999999, which a word holds as 33919.
    EXPECT_TRUE(header.ends_with(" -31617\n};\n\n#endif /* LONG_H */\n"))
        << header.substr(header.size() - 100);
}

// A run in an address space too small for what it asks for: each thread
// that cannot be made means one thread fewer, and an allocation that fails
// ends the run with a report. Whatever the limit, the tool ends with 0 or 1
// (never a signal, never a hang), and after a report the file that was there
// is as it was.
TEST(AddressSpaceLimit, ARunThatCannotGetMemoryOrThreadsEndsWithAReport) {
    if (kSanitized) {
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limits";
    }
    const CWatchdog watchdog(std::chrono::seconds(300), "runs under an address-space limit");
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Wave", "*(127, sin(*(%x, /(%pi, 128))))", kDataSizeByte);
    AddExpression(project, "Ramp", "%x", kDataSizeDoubleWord);
    SaveProject(dir.Path() / "p.svx", project, MakeSettings(kFormatRaw, "p.raw", "0", "3000000"));
    const std::string strPrevious = "the previous output";
    int nReports = 0;
    int nWritten = 0;
    for (const std::string strFormat : {"raw", "c", "csv"}) {
        for (const std::uint64_t nMiB : {8, 12, 16, 24, 32, 48, 64, 128}) {
            const std::string strOutput = "out." + strFormat;
            WriteBytes(dir.Path() / strOutput, strPrevious);
            const CToolResult run = RunTool({"-f", strFormat, "-o", strOutput, "p.svx"}, dir.Path(),
                                            {{{"SERIVOX_THREADS", "8"}}, nMiB * 1024 * 1024});
            const std::string strCase = strFormat + " in " + std::to_string(nMiB) + " MiB";
            ASSERT_EQ(run.nSignal, 0) << strCase << ": " << run.strErr;
            ASSERT_TRUE(run.nExit == 0 || run.nExit == 1) << strCase << ": " << run.strErr;
            if (run.nExit == 1) {
                ++nReports;
                EXPECT_NE(run.strErr.find("out of memory"), std::string::npos)
                    << strCase << ": " << run.strErr;
                EXPECT_EQ(ReadBytes(dir.Path() / strOutput), strPrevious) << strCase;
            } else {
                ++nWritten;
                EXPECT_NE(ReadBytes(dir.Path() / strOutput), strPrevious) << strCase;
            }
        }
    }
    // Both ends were reached: some limits were too small, and some enough.
    EXPECT_GT(nReports, 0);
    EXPECT_GT(nWritten, 0);
}

// In any address space, fifteen threads give the result of one: a thread,
// its stack or its memory that cannot be had means fewer workers, down to the
// calling thread alone, so that a run fails only where one thread fails too.
// From 30 MiB on, one thread succeeds.
TEST(AddressSpaceLimit, TheResultIsTheSameOnOneThreadAndOnFifteen) {
    if (kSanitized) {
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limits";
    }
    const CWatchdog watchdog(std::chrono::seconds(300), "runs under an address-space limit");
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Wave", "*(127, sin(*(%x, /(%pi, 128))))", kDataSizeByte);
    AddExpression(project, "Ramp", "%x", kDataSizeWord);
    AddExpression(project, "Half", "/(%x, 2)", kDataSizeDoubleWord);
    SaveProject(dir.Path() / "p.svx", project, MakeSettings(kFormatRaw, "p.raw", "0", "10000000"));
    const std::string strPrevious = "the previous output";
    for (const std::string strFormat : {"raw", "c"}) {
        for (const std::uint64_t nMiB : {12, 16, 20, 24, 30, 60, 90}) {
            std::optional<CToolResult> one;
            std::string strOne;
            for (const char* pszThreads : {"1", "15"}) {
                const std::string strCase = strFormat + " on " + pszThreads + " threads in " +
                                            std::to_string(nMiB) + " MiB";
                const std::string strOutput = "out." + strFormat;
                WriteBytes(dir.Path() / strOutput, strPrevious);
                // The header's text is long: fewer X for it.
                const CToolResult run =
                    RunTool({"-f", strFormat, "-o", strOutput, "-r",
                             strFormat == "c" ? "0:1000000" : "0:10000000", "p.svx"},
                            dir.Path(), {{{"SERIVOX_THREADS", pszThreads}}, nMiB * 1024 * 1024});
                const std::string bytes = ReadBytes(dir.Path() / strOutput);
                if (nMiB >= 30) {
                    ASSERT_EQ(run.nExit, 0) << strCase << ": " << run.strErr;
                }
                if (!one) {
                    one = run;
                    strOne = bytes;
                    continue;
                }
                EXPECT_EQ(run.nSignal, one->nSignal) << strCase;
                EXPECT_EQ(run.nExit, one->nExit) << strCase << ": " << run.strErr;
                EXPECT_EQ(run.strErr, one->strErr) << strCase;
                EXPECT_TRUE(bytes == strOne) << strCase << ": other bytes than on one thread";
            }
        }
    }
}
