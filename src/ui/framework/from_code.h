// For the framework's own sources: marks a change that code makes, so that
// the signals it raises are not taken for the user's.
#pragma once

// Keeps a counter raised while it lives.
class CFromCode {
public:
    explicit CFromCode(int& nCounter) : m_nCounter(nCounter) { ++m_nCounter; }
    ~CFromCode() { --m_nCounter; }
    CFromCode(const CFromCode&) = delete;
    CFromCode& operator=(const CFromCode&) = delete;

private:
    int& m_nCounter;
};
