#include "cli/text_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "archive/descriptor.h"
#include "model/shown_text.h"

CTextOutput::~CTextOutput() {
    // The last chance to write what is left; whoever cared flushed first.
    (void)Flush();
}

void CTextOutput::ShowOnTerminal() {
    const bool bTerminal = ::isatty(m_nFd) != 0;
    SetFlushEachWrite(bTerminal);
    SetEscapeControls(bTerminal);
}

bool CTextOutput::Write(std::string_view text) {
    if (Failed()) {
        return false;
    }
    Append(text);
    if (m_bFlushEachWrite || m_strBuffer.size() >= kFlushSize) {
        return Flush();
    }
    return true;
}

std::optional<std::size_t> CTextOutput::WriteLines(std::string_view text) {
    const auto countLines = [text](std::size_t nBytes) {
        return static_cast<std::size_t>(std::count(text.begin(), text.begin() + nBytes, '\n'));
    };
    std::size_t nDone = 0;
    while (nDone < text.size()) {
        if (Failed()) {
            return countLines(nDone);
        }
        // The lines up to the one after which Write would write the buffer
        // out: the one that makes it reach kFlushSize (the buffer is always
        // below it here), or with each write the next.
        std::size_t nEnd = text.size();
        if (m_bFlushEachWrite) {
            nEnd = text.find('\n', nDone) + 1;
        } else if (m_strBuffer.size() + (nEnd - nDone) >= kFlushSize) {
            nEnd = text.find('\n', nDone + (kFlushSize - 1 - m_strBuffer.size())) + 1;
        }
        if (nEnd == 0) {
            nEnd = text.size();  // a last line without its line feed
        }
        const std::string_view lines = text.substr(nDone, nEnd - nDone);
        nDone = nEnd;
        if (m_strBuffer.empty() && !m_bEscapeControls &&
            (m_bFlushEachWrite || lines.size() >= kFlushSize)) {
            // The lines alone would fill the buffer and be written out at
            // once: the same write, from where they are.
            m_nErrno = WriteAllToDescriptor(m_nFd, lines.data(), lines.size()).nErrno;
            if (Failed()) {
                return countLines(nDone - 1);
            }
            continue;
        }
        Append(lines);
        if ((m_bFlushEachWrite || m_strBuffer.size() >= kFlushSize) && !Flush()) {
            return countLines(nDone - 1);
        }
    }
    return std::nullopt;
}

void CTextOutput::Append(std::string_view text) {
    if (m_bEscapeControls) {
        m_strBuffer.append(EscapeControlCharacters(text));
    } else {
        m_strBuffer.append(text);
    }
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
