// serivox-gen within limits: the memory a run holds stays within its budget
// whatever the count of formulae and threads, and a run that cannot get the
// memory or the threads it asks for ends with a report, never an abort.
// Memory is measured as the peak of the child process, never by time.
#include <gtest/gtest.h>

#include <string>

#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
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
