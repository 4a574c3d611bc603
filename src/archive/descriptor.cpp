/*
 * Pushes a block out through a replaceable write call, closes owned descriptors, and puts a
 * descriptor back into blocking mode.
 */
#include "archive/descriptor.h"

#include <fcntl.h>

#include <cerrno>

CWriteAllResult WriteAllToDescriptor(int nFd, const void* pData, std::size_t nSize,
                                     DescriptorWriteFunction pfnWrite) {
    const auto* p = static_cast<const char*>(pData);
    std::size_t nDone = 0;
    while (nDone < nSize) {
        // After 3 of 10 bytes have gone out, the next call gets p + 3 and 7.
        const ssize_t nWritten = pfnWrite(nFd, p + nDone, nSize - nDone);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten <= 0) {
            return {nWritten < 0 ? errno : EIO, nDone};  // no progress and no reason given
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
    return {0, nDone};
}

CDescriptor& CDescriptor::operator=(CDescriptor&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and leave -1.
    if (this != &other) {
        CloseQuietly();
        m_nFd = other.Release();
    }
    return *this;
}

bool CDescriptor::Close() {
    // Forgetting the number first keeps the destructor from closing it again, even when close
    // fails.
    const int nFd = Release();
    return nFd < 0 || ::close(nFd) == 0;
}

void CDescriptor::CloseQuietly() {
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
}

bool ClearNonBlocking(int nFd) {
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_NONBLOCK is cleared.
    const int nFlags = ::fcntl(nFd, F_GETFL);
    return nFlags >= 0 && ::fcntl(nFd, F_SETFL, nFlags & ~O_NONBLOCK) == 0;
}
