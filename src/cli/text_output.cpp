#include "cli/text_output.h"

#include <cerrno>

#include "archive/descriptor.h"

CTextOutput::~CTextOutput() {
    // The last chance to write what is left; whoever cared flushed first.
    (void)Flush();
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
    if (!Failed()) {
        m_nErrno = WriteAllToDescriptor(m_nFd, m_strBuffer.data(), m_strBuffer.size()).nErrno;
    }
    m_strBuffer.clear();
    return !Failed();
}

bool CTextOutput::ReaderGone() const {
    return m_nErrno == EPIPE;
}
