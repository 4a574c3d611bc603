// Text written to a file descriptor through a buffer, remembering the first
// failure. A reader that went away (a closed pipe, "| head") is told apart
// from other failures so that the tool can end quietly then.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CTextOutput {
public:
    explicit CTextOutput(int nFd) : m_nFd(nFd) {}
    ~CTextOutput();
    CTextOutput(const CTextOutput&) = delete;
    CTextOutput& operator=(const CTextOutput&) = delete;

    // Appends text; writes the buffer out when it has grown. Returns false
    // once a write has failed (everything after that is dropped).
    bool Write(std::string_view text);
    // Writes text, lines that each end in a line feed, exactly as one Write
    // of each line would, with the same writes to the descriptor. Returns
    // the index of the first line whose Write would have failed; none when
    // all were written.
    std::optional<std::size_t> WriteLines(std::string_view text);
    // Writes out everything buffered. Returns false once a write has failed.
    [[nodiscard]] bool Flush();

    // A person reading a terminal sees every line at once rather than in
    // large pieces.
    void SetFlushEachWrite(bool bFlush) { m_bFlushEachWrite = bFlush; }
    // A terminal is shown every control character of the text as an escape
    // (EscapeControlCharacters, line feeds and tabs kept), so that text from
    // a project cannot act on it; a pipe or a file takes the bytes as they
    // are.
    void SetEscapeControls(bool bEscape) { m_bEscapeControls = bEscape; }
    // For a descriptor that is a terminal: both of the above.
    void ShowOnTerminal();

    bool Failed() const { return m_nErrno != 0; }
    // The reader closed its end of the pipe.
    bool ReaderGone() const;
    int GetErrno() const { return m_nErrno; }

private:
    static constexpr size_t kFlushSize = 64 * 1024;

    // Puts text into the buffer, escaped when the controls are.
    void Append(std::string_view text);

    int m_nFd;
    int m_nErrno = 0;
    bool m_bFlushEachWrite = false;
    bool m_bEscapeControls = false;
    std::string m_strBuffer;
};
