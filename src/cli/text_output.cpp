#include "cli/text_output.h"

#include <unistd.h>

#include <cerrno>

CTextOutput::~CTextOutput() {
    Flush();
}

bool CTextOutput::Write(std::string_view text) {
    if (Failed()) {
        return false;
    }
    m_strBuffer.append(text);
    if (m_bFlushEachWrite || m_strBuffer.size() >= kFlushSize) {
        return Flush();
    }
    return true;
}

bool CTextOutput::Flush() {
    size_t nDone = 0;
    while (!Failed() && nDone < m_strBuffer.size()) {
        const ssize_t nWritten =
            ::write(m_nFd, m_strBuffer.data() + nDone, m_strBuffer.size() - nDone);
        if (nWritten < 0) {
            if (errno != EINTR) {
                m_nErrno = errno;
            }
            continue;
        }
        nDone += static_cast<size_t>(nWritten);
    }
    m_strBuffer.clear();
    return !Failed();
}

bool CTextOutput::ReaderGone() const {
    return m_nErrno == EPIPE;
}
