/*
 * Counts down one global shared by every CFullDiskWrites, so objects must not overlap: a second
 * constructor resets the count, and the first destructor to run already puts the default write
 * function back.
 */
#include "support/failing_write.h"

#include <unistd.h>

#include <cerrno>

#include "archive/archive.h"

namespace {

int g_nWritesBeforeFailure = 0;

ssize_t WriteUntilTheDiskIsFull(int nFd, const void* pData, std::size_t nSize) {
    if (g_nWritesBeforeFailure-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(nFd, pData, nSize);
}

}  // namespace

CFullDiskWrites::CFullDiskWrites(int nWritesBeforeFailure) {
    g_nWritesBeforeFailure = nWritesBeforeFailure;
    SetArchiveWriteFunction(&WriteUntilTheDiskIsFull);
}

CFullDiskWrites::~CFullDiskWrites() {
    SetArchiveWriteFunction(nullptr);
}
