// Files of known contents made ahead, on a thread of their own, for a writer
// that makes many new files in one folder one after the other (the frames of
// a run). Making an unnamed file and writing it is about half of what the
// system spends on each such file; made here, it overlaps with the linking
// in of the files before, so that the writer's own thread does only that.
//
// The writer hands over the contents of the files it will make, in the order
// it will make them; the supply makes each as an unnamed file holding those
// bytes (what OpenNew of the safe replacement makes, and hands to it), and
// the writer takes them in the same order. Files not taken vanish when the
// supply goes, or when the process ends however it ends: an unnamed file
// leaves nothing behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "archive/descriptor.h"
#include "archive/small_stack_thread.h"

class CUnnamedFileSupply {
public:
    // Begins a supply of files in strDirectory ("" for the current folder,
    // or a folder ending with '/').
    explicit CUnnamedFileSupply(std::string strDirectory);
    CUnnamedFileSupply(const CUnnamedFileSupply&) = delete;
    CUnnamedFileSupply& operator=(const CUnnamedFileSupply&) = delete;
    // Stops the thread and closes the files not taken.
    ~CUnnamedFileSupply();

    const std::string& Directory() const { return m_strDirectory; }
    // How many files are handed over and not taken yet.
    std::size_t CountAhead() const;
    // Hands over the contents of the next file to make (copied). Where the
    // system made no thread for the supply, nothing is made ahead.
    void MakeAhead(std::string_view bytes);
    // The file of the oldest contents handed over, once it is made; waits
    // for it. bytes are the contents the writer wants: when they are not
    // those handed over, every file handed over is dropped. Not open when
    // nothing was handed over, when the contents differ, or when the file
    // could not be made or written: the caller then makes its own, which
    // also tells it why.
    CDescriptor Take(std::string_view bytes);
    // Drops every file handed over and not taken.
    void DropAhead();

private:
    enum class EState { Waiting, Making, Made, Dropped };
    struct CJob {
        std::string bytes;
        EState state = EState::Waiting;
        int nFd = -1;  // once made; -1 when making or writing it failed
    };

    void Supply();
    void DropAheadLocked();

    const std::string m_strDirectory;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // a job was handed over, or the supply stops
    std::condition_variable m_made;  // the job the writer waits for is made
    std::list<CJob> m_jobs;          // in the order handed over; a job keeps its place
    bool m_bIdle = false;            // the thread waits for work
    bool m_bWriterWaits = false;
    bool m_bStop = false;
    // Last: started once everything above is set; none where the system made
    // no thread.
    std::unique_ptr<CSmallStackThread> m_pThread;
};
