/*
 * Gathers output bytes in a buffer and passes them to a descriptor in blocks. Write and WriteByte
 * fill the buffer, Flush empties it through WriteOut, and Close flushes before it closes. They
 * share m_nErrno: once it is not 0, no more bytes go out until a new Open clears it. The free
 * functions open the file and word its failures.
 */
#include "generate/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

// Ordinary permissions: read and write for everyone, less the umask.
constexpr mode_t kCreateMode = 0666;

std::string FormatErrno(int nErrno) {
    return "(err " + std::to_string(nErrno) + ")";
}

}  // namespace

COutputFile::~COutputFile() {
    if (IsOpen()) {
        // Nobody is left to hear of a failure; callers that care closed first.
        (void)Close();
    }
}

COutputFile::COpenResult COutputFile::Open(const std::string& strPath, bool bOverwrite) {
    if (IsOpen()) {
        return {Status::OpenFailed, EBUSY};
    }
    // Cleared before the attempt, so after a failed open HasFailed is false and Close returns
    // true: only the returned result tells of that failure.
    m_nErrno = 0;
    m_nUsed = 0;
    m_strPath = strPath;
    COpenResult result;
    const int nFd = OpenDataFile(strPath, bOverwrite, result);
    if (nFd < 0) {
        return result;
    }
    m_file = CDescriptor(nFd);
    m_buffer.resize(kBufferSize);
    return {Status::Opened, 0};
}

void COutputFile::Write(std::string_view bytes) {
    if (!IsOpen() || HasFailed()) {
        return;
    }
    // With 65000 bytes held, 536 are free: a write of 600 flushes first and then starts the buffer
    // anew. One of 65536 or more goes straight out, after the flush so that the order holds.
    if (bytes.size() > kBufferSize - m_nUsed) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            WriteOut(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_nUsed, bytes.data(), bytes.size());
    m_nUsed += bytes.size();
}

void COutputFile::WriteByte(unsigned char byte) {
    if (!IsOpen() || HasFailed()) {
        return;
    }
    if (m_nUsed == kBufferSize) {
        Flush();
    }
    m_buffer[m_nUsed++] = static_cast<char>(byte);
}

bool COutputFile::Close() {
    if (!IsOpen()) {
        return !HasFailed();
    }
    Flush();
    // The descriptor is closed even after a failed write, but an earlier error number is kept.
    if (!m_file.Close() && !HasFailed()) {
        m_nErrno = errno;
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return !HasFailed();
}

void COutputFile::Flush() {
    if (m_nUsed > 0) {
        WriteOut(m_buffer.data(), m_nUsed);
        m_nUsed = 0;
    }
}

void COutputFile::WriteOut(const char* pData, std::size_t nSize) {
    // Without this check a block could land after a failed one, leaving a gap, and replace the
    // first error number.
    if (!HasFailed()) {
        m_nErrno = WriteAllToDescriptor(m_file.Get(), pData, nSize).nErrno;
    }
}

int OpenDataFile(const std::string& strPath, bool bOverwrite, COutputFile::COpenResult& result) {
    const int nFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bOverwrite ? O_TRUNC : O_EXCL);
    const int nFd = ::open(strPath.c_str(), nFlags, kCreateMode);
    if (nFd >= 0) {
        result = {COutputFile::Status::Opened, 0};
        return nFd;
    }
    // Saved at once, as lstat below can change errno.
    const int nErrno = errno;
    if (!bOverwrite) {
        result = nErrno == EEXIST
                     ? COutputFile::COpenResult{COutputFile::Status::Exists, EEXIST}
                     : COutputFile::COpenResult{COutputFile::Status::OpenFailed, nErrno};
        return -1;
    }
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as there and gives
    // ReopenFailed.
    const bool bThere = ::lstat(strPath.c_str(), &st) == 0;
    result = {bThere ? COutputFile::Status::ReopenFailed : COutputFile::Status::OpenFailed, nErrno};
    return -1;
}

std::string DescribeOpenFailure(const COutputFile::COpenResult& result) {
    switch (result.status) {
        case COutputFile::Status::Opened:
            return {};
        case COutputFile::Status::Exists:
            return "You have the 'Overwrite' option off and the output file already exists:";
        case COutputFile::Status::OpenFailed:
            return "Error opening output file " + FormatErrno(result.nErrno) + ":";
        case COutputFile::Status::ReopenFailed:
            return "Error re-opening output file " + FormatErrno(result.nErrno) + ":";
    }
    return {};
}

std::string DescribeWriteFailure(const std::string& strPath, int nErrno) {
    return "Error writing output file " + FormatErrno(nErrno) + ":\n" + strPath + "\n" +
           std::generic_category().message(nErrno);
}
