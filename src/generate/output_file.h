// An output data file: a POSIX descriptor behind a buffer. The bytes that
// reach the file are exactly those that one write per byte would give, but
// they go out in large blocks. The first failed write is remembered and every
// later byte is dropped, so a full disk is reported instead of ignored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "archive/descriptor.h"

class COutputFile {
public:
    // How an attempt to open the file ended.
    enum class Status {
        Opened,        // created, or truncated with Overwrite on
        Exists,        // the file exists and Overwrite is off; it is untouched
        OpenFailed,    // creating failed for another reason (m_nErrno)
        ReopenFailed,  // it exists, Overwrite is on, and truncating failed
    };
    struct COpenResult {
        Status status = Status::Opened;
        int nErrno = 0;
    };

    // Bytes held back before they are written in one block.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    COutputFile() = default;
    // Closes an open file; a failure then goes unreported, so callers that
    // care call Close first.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates strPath exclusively (permission 0666 less the umask), or with
    // bOverwrite creates or truncates it (OpenDataFile). A file
    // still open is never closed here, as its write failure would be lost:
    // Open then fails (OpenFailed, EBUSY) and the open file stays as it is,
    // for the caller's Close.
    COpenResult Open(const std::string& strPath, bool bOverwrite);

    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& GetPath() const { return m_strPath; }

    void Write(std::string_view bytes);
    void WriteByte(unsigned char byte);

    // Writes the buffer out and closes the file. False when any write, the
    // final flush or the close failed; GetErrno names the first failure.
    // Closing a file that is not open gives what the last Close gave (true
    // when none was opened since).
    [[nodiscard]] bool Close();

    bool HasFailed() const { return m_nErrno != 0; }
    int GetErrno() const { return m_nErrno; }

private:
    void Flush();
    void WriteOut(const char* pData, std::size_t nSize);

    CDescriptor m_file;
    int m_nErrno = 0;
    std::string m_strPath;
    std::vector<char> m_buffer;
    std::size_t m_nUsed = 0;
};

// Opens a data file for writing: created exclusively (permission 0666 less
// the umask), or with bOverwrite created or truncated by one open. A failure
// with bOverwrite is told as creating and then re-opening would tell it:
// ReopenFailed when something is there under the name, OpenFailed when not.
// Returns the descriptor, or -1 with the failure in result.
int OpenDataFile(const std::string& strPath, bool bOverwrite, COutputFile::COpenResult& result);

// The text for an open attempt that failed: one of the three messages of a
// data file that cannot be created, with the error number where it has one.
// Empty for a file that was opened.
std::string DescribeOpenFailure(const COutputFile::COpenResult& result);

// The text for a file whose bytes could not all be written: the error number,
// the file name and the system's reason.
std::string DescribeWriteFailure(const std::string& strPath, int nErrno);
