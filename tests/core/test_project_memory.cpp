// What loading a project file costs in memory: at most a small multiple of
// the file's size, whatever its counts and lengths say. This program counts
// every allocation through operator new, so it is a test program of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "projectfile/project_file.h"
#include "support/temp_dir.h"

namespace {

// Room before each block for its size, keeping the block's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> g_nInUse{0};
std::atomic<std::size_t> g_nPeak{0};

void* CountedNew(std::size_t nSize) {
    void* p = std::malloc(nSize + kHeader);
    if (p == nullptr) {
        return nullptr;
    }
    *static_cast<std::size_t*>(p) = nSize;
    const std::size_t nNow = g_nInUse += nSize;
    std::size_t nPeak = g_nPeak.load();
    while (nNow > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nNow)) {
    }
    return static_cast<char*>(p) + kHeader;
}

// Not inlined: seen through operator delete, the free would look to the
// compiler like the release of a block from new.
[[gnu::noinline]] void CountedDelete(void* p) noexcept {
    if (p != nullptr) {
        char* pBlock = static_cast<char*>(p) - kHeader;
        g_nInUse -= *reinterpret_cast<std::size_t*>(pBlock);
        std::free(pBlock);
    }
}

}  // namespace

void* operator new(std::size_t nSize) {
    if (void* p = CountedNew(nSize)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t nSize) {
    return operator new(nSize);
}
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    return CountedNew(nSize);
}
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept {
    return CountedNew(nSize);
}
void operator delete(void* p) noexcept {
    CountedDelete(p);
}
void operator delete[](void* p) noexcept {
    CountedDelete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedDelete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedDelete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountedDelete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountedDelete(p);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The most memory in use at once while fn ran, beyond what was in use before.
template <typename F>
std::size_t PeakDuring(F fn) {
    const std::size_t nBefore = g_nInUse.load();
    g_nPeak = nBefore;
    fn();
    return g_nPeak.load() - nBefore;
}

void AppendInt32(Bytes& bytes, std::int32_t n) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i)));
    }
}

// A marked file announcing nCount formulae and holding nRecords of the
// smallest kind (26 bytes each, the first with its class record), then the
// smallest tail.
Bytes SmallestRecords(std::int32_t nCount, std::int32_t nRecords) {
    Bytes bytes;
    AppendInt32(bytes, -1);
    AppendInt32(bytes, 110);
    AppendInt32(bytes, nCount);
    for (std::int32_t i = 0; i < nRecords; ++i) {
        if (i == 0) {
            bytes.insert(bytes.end(), {0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 'C', 'F', 'o', 'r', 'm',
                                       'u', 'l', 'a'});
        } else {
            bytes.insert(bytes.end(), {0x01, 0x80});
        }
        for (const std::int32_t n : {1, 1, 1, i + 1}) {
            AppendInt32(bytes, n);
        }
        bytes.insert(bytes.end(), {0, 0});  // expression and comment
        AppendInt32(bytes, 1);
        bytes.insert(bytes.end(), {0, 0});  // name and POV template
    }
    AppendInt32(bytes, 1);
    AppendInt32(bytes, 1);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

// Both ways in: bytes in memory and a file.
std::vector<CLoadResult> LoadBothWays(const Bytes& bytes, std::size_t& nPeak) {
    CTempDir dir;
    const std::string strPath = dir.Path("crafted.svx");
    WriteBytes(strPath, std::string(bytes.begin(), bytes.end()));
    std::vector<CLoadResult> results;
    results.reserve(2);
    nPeak = 0;
    nPeak = std::max(nPeak, PeakDuring([&] { results.push_back(LoadProjectBytes(bytes, "m")); }));
    nPeak = std::max(nPeak, PeakDuring([&] { results.push_back(LoadProjectFile(strPath)); }));
    return results;
}

// A megabyte of records under a count of 2147483647: refused before a record
// is read, with little more than the archive's buffer allocated.
TEST(ProjectMemory, ACountThatCannotFitIsRefusedBeforeAnythingIsAllocatedForIt) {
    const Bytes bytes = SmallestRecords(2147483647, 40000);
    std::size_t nPeak = 0;
    for (const CLoadResult& loaded : LoadBothWays(bytes, nPeak)) {
        EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
        ASSERT_TRUE(loaded.error.has_value());
        EXPECT_NE(loaded.error->strText.find("It counts 2147483647 formulae, more than the " +
                                             std::to_string(bytes.size() - 12) +
                                             " bytes after the count could hold."),
                  std::string::npos)
            << loaded.error->strText;
    }
    EXPECT_LT(nPeak, 64u * 1024) << "bytes allocated at most at once";
}

// Records of the smallest kind cost the most per byte of file: their load
// stays within a small multiple of the file's size.
TEST(ProjectMemory, LoadingCostsAtMostASmallMultipleOfTheFileSize) {
    const Bytes bytes = SmallestRecords(40000, 40000);
    std::size_t nPeak = 0;
    for (const CLoadResult& loaded : LoadBothWays(bytes, nPeak)) {
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        EXPECT_EQ(loaded.project->GetCount(), 40000);
    }
    EXPECT_LT(nPeak, 16 * bytes.size() + 64u * 1024) << "for a file of " << bytes.size();
}

}  // namespace
