// How large a run makes its blocks and chunks of X, and how many workers it
// starts, so that what it holds for its work stays within a fixed budget
// whatever the count of formulae and threads. A worker keeps a block of X
// for every formula; a chunk in flight keeps what its X made (their bytes,
// and their values where they are kept) and two rows of every formula's
// values. With few formulae nothing here binds: blocks of 512 X, chunks of
// about 256 KiB, a worker per thread. With many, the blocks shrink first,
// then the chunks, then the workers, down to none (the calling thread does
// the work, one chunk in flight) with blocks of one X.
#pragma once

#include <cstddef>
#include <cstdint>

// The memory a run may hold for its blocks and chunks, besides the project
// and what it makes of it (the formulae's programs).
inline constexpr std::size_t kRunMemoryBudget = 24 * 1024 * 1024;

// What the sizes depend on.
struct CRunShape {
    std::size_t nFormulas = 0;
    std::size_t nStackHeight = 1;  // of the deepest program
    // What a chunk holds per X: its bytes, kept values and table rows.
    std::size_t nBytesPerX = 1;
    std::uint64_t nCount = 0;  // X of the run
    // Threads that make chunks, wanted (the calling thread is one of them);
    // 0 runs on the calling thread alone.
    unsigned nWorkers = 0;
    std::size_t nBlockX = 512;  // the largest block wanted
    // X per chunk wanted; 0 sizes chunks by their bytes.
    std::size_t nChunkX = 0;
};

struct CRunSizes {
    std::size_t nBlockX = 1;
    std::size_t nChunkX = 1;
    unsigned nWorkers = 0;
    // What the choice holds, by the model below.
    std::size_t nBytes = 0;
};

// The largest blocks and chunks (up to those wanted), with as many of the
// wanted workers as keep them useful, within nBudget. Only a run without
// workers, with blocks and chunks of one X, can exceed it: a run needs that
// much.
CRunSizes SizeRun(const CRunShape& shape, std::size_t nBudget = kRunMemoryBudget);

// The doubles between the starts of two formulae's blocks in a worker: a
// block of nBlockX, the value before it, and room that keeps the two far
// from a multiple of 4 KiB apart, where copying from one to the other is
// many times slower.
std::size_t BlockStride(std::size_t nBlockX);
