#include "cli/text_output.h"

#include "generate/output_file.h"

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
    if (!Failed()) {
        m_nErrno = WriteAllToDescriptor(m_nFd, m_strBuffer.data(), m_strBuffer.size());
    }
    m_strBuffer.clear();
    return !Failed();
}

bool CTextOutput::ReaderGone() const {
    return m_nErrno == EPIPE;
}
