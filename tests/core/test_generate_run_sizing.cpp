// How a run sizes its blocks, chunks and workers: as asked while the budget
// allows, and within it however many formulae and threads there are.
#include <gtest/gtest.h>

#include "generate/run_sizing.h"

namespace {

CRunShape Shape(std::size_t nFormulas, unsigned nWorkers, std::uint64_t nCount,
                std::size_t nBytesPerX = 2) {
    CRunShape shape;
    shape.nFormulas = nFormulas;
    shape.nWorkers = nWorkers;
    shape.nCount = nCount;
    shape.nBytesPerX = nBytesPerX;
    return shape;
}

TEST(RunSizing, FewFormulaeGetTheBlocksChunksAndWorkersAskedFor) {
    const CRunSizes sizes = SizeRun(Shape(10, 16, 100000000));
    EXPECT_EQ(sizes.nBlockX, 512u);
    EXPECT_EQ(sizes.nChunkX, 256u * 512);  // about 256 KiB of two bytes an X, whole blocks
    EXPECT_EQ(sizes.nWorkers, 16u);

    CRunShape given = Shape(10, 4, 100000);
    given.nBlockX = 100;
    given.nChunkX = 1000;
    const CRunSizes asked = SizeRun(given);
    EXPECT_EQ(asked.nBlockX, 100u);
    EXPECT_EQ(asked.nChunkX, 1000u);
    // A chunk shorter than a block holds the block.
    given.nChunkX = 30;
    EXPECT_EQ(SizeRun(given).nBlockX, 30u);
}

TEST(RunSizing, ABlockIsNoLongerThanTheRange) {
    EXPECT_EQ(SizeRun(Shape(100000, 1, 10)).nBlockX, 10u);
    EXPECT_EQ(SizeRun(Shape(3, 0, 1)).nBlockX, 1u);
}

// The case of the report: 10^5 formulae once took 6.7 KB each per thread.
TEST(RunSizing, ManyFormulaeShrinkTheBlocksThenTheWorkersWithinTheBudget) {
    const struct {
        std::size_t nFormulas;
        unsigned nWorkers;
        std::size_t nBytesPerX;
    } cases[] = {
        {1000, 16, 2},           {20000, 16, 2},
        {100000, 1, 2},          {100000, 4, 2},
        {100000, 64, 2},         {100000, 4, 8 * 100000},
        {300000, 4, 8 * 300000}, {5000, 8, 4 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        const CRunSizes sizes = SizeRun(Shape(c.nFormulas, c.nWorkers, 1000000, c.nBytesPerX));
        const std::string strCase = std::to_string(c.nFormulas) + " formulae, " +
                                    std::to_string(c.nWorkers) + " workers, " +
                                    std::to_string(c.nBytesPerX) + " bytes an X";
        const bool bLeast = sizes.nWorkers == 0 && sizes.nBlockX == 1 && sizes.nChunkX == 1;
        EXPECT_TRUE(sizes.nBytes <= kRunMemoryBudget || bLeast) << strCase;
        EXPECT_LE(sizes.nWorkers, c.nWorkers) << strCase;
        EXPECT_GE(sizes.nChunkX, sizes.nBlockX) << strCase;
        // Short blocks only without workers.
        EXPECT_TRUE(sizes.nBlockX >= 16 || sizes.nWorkers == 0) << strCase;
    }
    // Fewer formulae keep longer blocks and more workers.
    const CRunSizes fewer = SizeRun(Shape(20000, 16, 1000000));
    const CRunSizes more = SizeRun(Shape(100000, 16, 1000000));
    EXPECT_GE(fewer.nWorkers, more.nWorkers);
    EXPECT_GT(fewer.nWorkers * fewer.nBlockX, more.nWorkers * more.nBlockX);
}

// What one X of every formula needs beyond the budget is all a run can do
// with: no worker besides the calling thread, blocks and chunks of one X.
TEST(RunSizing, AProjectTooLargeForTheBudgetRunsOneXAtATimeOnTheCallingThread) {
    const CRunSizes sizes = SizeRun(Shape(1500000, 8, 10));
    EXPECT_EQ(sizes.nWorkers, 0u);
    EXPECT_EQ(sizes.nBlockX, 1u);
    EXPECT_EQ(sizes.nChunkX, 1u);
    EXPECT_GT(sizes.nBytes, kRunMemoryBudget);
}

TEST(RunSizing, BlocksStartFarFromAMultipleOf4KiBApart) {
    for (const std::size_t nBlockX : {1, 100, 255, 478, 479, 511, 512, 600, 1023, 1024}) {
        const std::size_t nBytes = BlockStride(nBlockX) * sizeof(double);
        EXPECT_GE(BlockStride(nBlockX), nBlockX + 1);
        if (nBytes >= 4096) {
            const std::size_t nFromPage = nBytes % 4096;
            EXPECT_TRUE(nFromPage >= 256 && nFromPage <= 4096 - 256) << nBlockX;
        }
    }
    EXPECT_EQ(BlockStride(512), 769u);  // as runs of 512-X blocks always had
    EXPECT_EQ(BlockStride(100), 101u);
}

}  // namespace
