/*
 * Wraps the data file and the frame files so that failures come back as text, empty meaning
 * success. Open, Write and Finish share one file, while WriteFrame opens and closes its own on
 * each call.
 */
#include "generate/run_output.h"

#include <cerrno>

#include "archive/descriptor.h"

std::string CRunOutput::Open(const std::string& strPath, bool bOverwrite) {
    return DescribeOpenFailure(m_file.Open(strPath, bOverwrite));
}

std::string CRunOutput::Finish() {
    if (!m_file.Close()) {
        return DescribeWriteFailure(m_file.GetPath(), m_file.GetErrno());
    }
    return {};
}

CRunOutput::CFrameResult CRunOutput::WriteFrame(const std::string& strName, std::string_view bytes,
                                                bool bOverwrite) {
    CFrameResult result;
    const int nFd = OpenDataFile(strName, bOverwrite, result.opened);
    if (nFd < 0) {
        return result;
    }
    CDescriptor frame(nFd);
    int nErrno = WriteAllToDescriptor(frame.Get(), bytes.data(), bytes.size()).nErrno;
    // Closing can report a write error too; an earlier error from writing is kept over it.
    if (!frame.Close() && nErrno == 0) {
        nErrno = errno;
    }
    if (nErrno != 0) {
        result.strWriteFailure = DescribeWriteFailure(strName, nErrno);
    }
    return result;
}
