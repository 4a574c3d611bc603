// POSIX descriptors: the one loop that writes a whole block, and a small
// owner that closes its descriptor. Every file the program writes (project
// files, output data files, the tool's standard streams) goes out through
// WriteAllToDescriptor.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

// The call that hands bytes to the system: ::write unless a test puts a
// failing one in its place.
using DescriptorWriteFunction = ssize_t (*)(int nFd, const void* pData, std::size_t nSize);

struct CWriteAllResult {
    int nErrno = 0;            // 0 when every byte went out
    std::size_t nWritten = 0;  // bytes taken before the failure (all of them on success)
    bool Succeeded() const { return nErrno == 0; }
};

// Writes all nSize bytes to the descriptor, going on after interrupted and
// partial writes. A failure gives the error number, or EIO for a write that
// took nothing and gave no reason (it would otherwise loop for ever).
CWriteAllResult WriteAllToDescriptor(int nFd, const void* pData, std::size_t nSize,
                                     DescriptorWriteFunction pfnWrite = &::write);

// Makes a descriptor opened without waiting (O_NONBLOCK, so that opening a
// pipe or a device cannot hang) wait again for its reads and writes. False
// with errno set on failure.
bool ClearNonBlocking(int nFd);

// A descriptor that is closed when it goes out of scope unless Close came
// first. Moving hands the descriptor on.
class CDescriptor {
public:
    explicit CDescriptor(int nFd = -1) : m_nFd(nFd) {}
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    CDescriptor(CDescriptor&& other) noexcept : m_nFd(other.Release()) {}
    CDescriptor& operator=(CDescriptor&& other) noexcept;
    // A failure of this close cannot be reported; callers that care about
    // it call Close.
    ~CDescriptor() { CloseQuietly(); }

    int Get() const { return m_nFd; }
    bool IsOpen() const { return m_nFd >= 0; }
    // Closes now; false with errno set when the system reports a failure
    // (the descriptor is gone all the same). Closing nothing succeeds.
    [[nodiscard]] bool Close();
    // Gives the descriptor up without closing it.
    int Release() {
        const int nFd = m_nFd;
        m_nFd = -1;
        return nFd;
    }

private:
    void CloseQuietly();

    int m_nFd;
};
