#include "generate/run_sizing.h"

#include <algorithm>

#include "expr/program.h"

namespace {

// Chunks sized by their bytes hold about this many, and at most this many
// blocks.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kMaxBlocksPerChunk = 256;
// Blocks shorter than this pay the dispatch of every formula's program for
// too few X: the run takes fewer workers with longer blocks instead.
constexpr std::size_t kUsefulBlockX = 16;
// What a worker keeps per formula besides its block: the pointers to its
// lanes and the buffer of a file input's items.
constexpr std::size_t kWorkerBytesPerFormula = 64;
// What a chunk in flight keeps per formula besides its X: the values at its
// last X and at a failing one.
constexpr std::size_t kChunkBytesPerFormula = 2 * sizeof(double);

// The arrays of lanes of a worker besides its constants: X, the steps of X,
// the formulae's values, their low bits and the stack.
constexpr std::size_t kLaneArrays = 5;
// How near to a multiple of 4 KiB (kPageDoubles) two blocks may start.
constexpr std::size_t kNearPage = 32;

std::size_t SlotsFor(unsigned nWorkers) {
    return nWorkers == 0 ? 1 : 2 * static_cast<std::size_t>(nWorkers) + 1;
}

// What a run with these sizes holds, by the model of the header.
std::size_t Cost(const CRunShape& shape, unsigned nWorkers, std::size_t nBlockX,
                 std::size_t nChunkX) {
    // Every array of lanes starts a page (lane_memory.h), which costs up to a
    // page more for each, and long slots of the stack are whole pages apart.
    const std::size_t nSlot = nBlockX >= kPageDoubles / 2 ? WholePages(nBlockX) : nBlockX;
    const std::size_t nLaneDoubles = nSlot * shape.nStackHeight +
                                     nBlockX * (1 + CProgramStack::kMaxConstants) +
                                     kPageDoubles * (kLaneArrays + CProgramStack::kMaxConstants);
    const std::size_t nWorker =
        shape.nFormulas * (kWorkerBytesPerFormula + sizeof(double) * BlockStride(nBlockX)) +
        sizeof(double) * nLaneDoubles;
    const std::size_t nX = static_cast<std::size_t>(std::min<std::uint64_t>(nChunkX, shape.nCount));
    const std::size_t nChunk = shape.nFormulas * kChunkBytesPerFormula + nX * shape.nBytesPerX;
    return std::max(nWorkers, 1u) * nWorker + SlotsFor(nWorkers) * nChunk;
}

// The chunk that a block of nBlockX wants: the one asked for, or about
// kChunkBytes, a whole number of blocks either way.
std::size_t WantedChunk(const CRunShape& shape, std::size_t nBlockX) {
    if (shape.nChunkX != 0) {
        return std::max(shape.nChunkX, nBlockX);
    }
    const std::size_t nChunkX = std::clamp(kChunkBytes / std::max<std::size_t>(shape.nBytesPerX, 1),
                                           nBlockX, kMaxBlocksPerChunk * nBlockX);
    return nChunkX - nChunkX % nBlockX;
}

// The longest block up to nLongest whose worker and chunk of one block fit.
std::size_t LongestBlock(const CRunShape& shape, unsigned nWorkers, std::size_t nLongest,
                         std::size_t nBudget) {
    std::size_t nLow = 0;              // fits (0: none does)
    std::size_t nHigh = nLongest + 1;  // does not fit
    while (nHigh - nLow > 1) {
        const std::size_t nMid = nLow + (nHigh - nLow) / 2;
        if (Cost(shape, nWorkers, nMid, nMid) <= nBudget) {
            nLow = nMid;
        } else {
            nHigh = nMid;
        }
    }
    // The room that keeps blocks apart makes a few lengths dearer than
    // longer ones.
    while (nLow > 0 && Cost(shape, nWorkers, nLow, nLow) > nBudget) {
        --nLow;
    }
    return nLow;
}

}  // namespace

std::size_t BlockStride(std::size_t nBlockX) {
    const std::size_t nStride = nBlockX + 1;
    const std::size_t nFromPage = nStride % kPageDoubles;
    if (nStride + kNearPage >= kPageDoubles &&
        (nFromPage < kNearPage || nFromPage + kNearPage > kPageDoubles)) {
        return nStride + kPageDoubles / 2;
    }
    return nStride;
}

CRunSizes SizeRun(const CRunShape& shape, std::size_t nBudget) {
    std::size_t nLongest = std::max<std::size_t>(shape.nBlockX, 1);
    if (shape.nChunkX != 0) {
        nLongest = std::min(nLongest, shape.nChunkX);  // a block lies within a chunk
    }
    nLongest = static_cast<std::size_t>(std::clamp<std::uint64_t>(shape.nCount, 1, nLongest));
    const std::size_t nUseful = std::min(kUsefulBlockX, nLongest);
    for (unsigned nWorkers = shape.nWorkers;; --nWorkers) {
        const std::size_t nBlockX = LongestBlock(shape, nWorkers, nLongest, nBudget);
        if (nBlockX >= nUseful || nWorkers == 0) {
            CRunSizes sizes;
            sizes.nWorkers = nWorkers;
            sizes.nBlockX = std::max<std::size_t>(nBlockX, 1);
            sizes.nChunkX = WantedChunk(shape, sizes.nBlockX);
            while (sizes.nChunkX > sizes.nBlockX &&
                   Cost(shape, nWorkers, sizes.nBlockX, sizes.nChunkX) > nBudget) {
                sizes.nChunkX = std::max(sizes.nBlockX, sizes.nChunkX / 2);
                sizes.nChunkX -= sizes.nChunkX % sizes.nBlockX;
            }
            sizes.nBytes = Cost(shape, nWorkers, sizes.nBlockX, sizes.nChunkX);
            return sizes;
        }
    }
}
