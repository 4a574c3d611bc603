// Unnamed files made ahead, on a thread of their own, for a writer that makes
// many new files in one folder one after the other (the frames of a run).
// Making an unnamed file is about a third of what the system spends on each
// such file; made here, it overlaps with the writing and linking in of the
// files before, so that the writer's own thread does only those.
//
// A few files wait open at a time. Each is what OpenNew of the safe
// replacement makes (file_replacement.h), and hands to it. Files not taken
// vanish when the supply goes, or when the process ends however it ends: an
// unnamed file leaves nothing behind.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "archive/descriptor.h"

class CUnnamedFileSupply {
public:
    // Begins making files in strDirectory ("" for the current folder, or a
    // folder ending with '/').
    explicit CUnnamedFileSupply(std::string strDirectory);
    CUnnamedFileSupply(const CUnnamedFileSupply&) = delete;
    CUnnamedFileSupply& operator=(const CUnnamedFileSupply&) = delete;
    // Stops the thread and closes the files not taken.
    ~CUnnamedFileSupply();

    const std::string& Directory() const { return m_strDirectory; }
    // A file made ahead; none (not open) when none is ready yet, or the
    // folder makes none: the caller then makes its own, which also tells it
    // why not. Never waits for one.
    CDescriptor Take();

private:
    static constexpr std::size_t kFiles = 8;              // at most this many wait open
    static constexpr std::size_t kRefillAt = kFiles / 2;  // woken when so few are left

    void Supply();

    const std::string m_strDirectory;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<int, kFiles> m_files{};  // a ring of m_nCount files from m_nFirst
    std::size_t m_nFirst = 0;
    std::size_t m_nCount = 0;
    bool m_bStop = false;
    std::thread m_thread;  // last: started once everything above is set
};
