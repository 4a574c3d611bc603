// The write-everything loop under interrupted, partial, empty and failed
// writes, and the descriptor owner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "archive/descriptor.h"

namespace {

// What the scripted write does at each call: take up to n bytes (n > 0),
// take nothing (0), or fail with the error number -n.
std::vector<int> g_script;
// Both the index of the next script step and the count of calls made, so each case must reset it.
std::size_t g_nCalls = 0;
// The bytes accepted so far, in order.
std::string g_sink;

// Stands in for write and ignores the descriptor. With the script {3, 2, 1, 100} and ten bytes to
// write, it takes 3, 2 and 1, then the 4 that are left.
ssize_t ScriptedWrite(int, const void* pData, std::size_t nSize) {
    // Past the end of the script a call takes everything offered, so a loop that calls too often
    // finishes and is caught by the call count.
    const int nStep = g_nCalls < g_script.size() ? g_script[g_nCalls] : 1 << 20;
    ++g_nCalls;
    if (nStep < 0) {
        errno = -nStep;
        return -1;
    }
    const std::size_t nTake = std::min(nSize, static_cast<std::size_t>(nStep));
    g_sink.append(static_cast<const char*>(pData), nTake);
    return static_cast<ssize_t>(nTake);
}

TEST(WriteAllToDescriptor, GoesOnAfterInterruptionsAndPartialWritesAndStopsAtAFailure) {
    const std::string data = "0123456789";
    // An interruption costs a call but no bytes: {-EINTR, 4, -EINTR, 100} writes 4 and then 6
    // bytes in four calls. A write that takes nothing must end with EIO, or the loop could go on
    // forever.
    const struct {
        const char* pszName;
        std::vector<int> script;
        int nErrno;
        std::size_t nWritten;
        std::size_t nCalls;
    } cases[] = {
        {"one write", {100}, 0, 10, 1},
        {"partial writes", {3, 2, 1, 100}, 0, 10, 4},
        {"interrupted", {-EINTR, 4, -EINTR, 100}, 0, 10, 4},
        {"disk full after a part", {4, -ENOSPC}, ENOSPC, 4, 2},
        {"failure at once", {-EBADF}, EBADF, 0, 1},
        {"a write that takes nothing", {5, 0}, EIO, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        g_script = c.script;
        g_nCalls = 0;
        g_sink.clear();
        const CWriteAllResult result =
            WriteAllToDescriptor(7, data.data(), data.size(), &ScriptedWrite);
        EXPECT_EQ(result.nErrno, c.nErrno);
        EXPECT_EQ(result.Succeeded(), c.nErrno == 0);
        EXPECT_EQ(result.nWritten, c.nWritten);
        // Comparing contents as well as the count shows bytes skipped or sent twice after a
        // partial write.
        EXPECT_EQ(g_sink, data.substr(0, c.nWritten));
        EXPECT_EQ(g_nCalls, c.nCalls);
    }
    g_nCalls = 0;
    EXPECT_TRUE(WriteAllToDescriptor(7, data.data(), 0, &ScriptedWrite).Succeeded());
    EXPECT_EQ(g_nCalls, 0u);  // nothing to write: no call
}

// On Linux, /dev/full opens normally but fails writes with ENOSPC, so a full disk can be tested
// without filling one.
TEST(WriteAllToDescriptor, WritesToARealDescriptorAndReportsAFullDevice) {
    const int nFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(nFd, 0);
    const CWriteAllResult result = WriteAllToDescriptor(nFd, "abc", 3);
    ::close(nFd);
    EXPECT_EQ(result.nErrno, ENOSPC);
    EXPECT_EQ(result.nWritten, 0u);
}

// F_GETFD only reads the descriptor's flags, and fails when the number is not open.
bool IsOpenDescriptor(int nFd) {
    return ::fcntl(nFd, F_GETFD) != -1;
}

// The number is saved each time because it must be checked after the owner has let go of it. Such
// a check holds only while nothing else opens a descriptor, as the system hands out the lowest
// free number again.
TEST(Descriptor, ClosesOnceWhateverWayItLeaves) {
    int nFd = -1;
    {
        CDescriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        nFd = file.Get();
        ASSERT_TRUE(file.IsOpen());
        CDescriptor moved(std::move(file));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(moved.Get(), nFd);
        EXPECT_TRUE(IsOpenDescriptor(nFd));
    }
    EXPECT_FALSE(IsOpenDescriptor(nFd));  // closed by the owner it was moved to

    CDescriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    nFd = file.Get();
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(IsOpenDescriptor(nFd));
    EXPECT_TRUE(file.Close());  // closing nothing succeeds and touches no descriptor

    CDescriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // From here the test owns the descriptor and has to close it itself.
    nFd = released.Release();
    EXPECT_FALSE(released.IsOpen());
    EXPECT_TRUE(IsOpenDescriptor(nFd));  // given up, not closed
    ::close(nFd);
}

}  // namespace
