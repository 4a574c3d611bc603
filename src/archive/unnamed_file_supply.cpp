#include "archive/unnamed_file_supply.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "archive/file_replacement.h"

// Where the system makes no thread for it, the supply stays empty: Take
// gives none, and the writer makes every file itself.
CUnnamedFileSupply::CUnnamedFileSupply(std::string strDirectory)
    : m_strDirectory(std::move(strDirectory)) {
    try {
        m_pThread = std::make_unique<CSmallStackThread>([this](std::stop_token) { Supply(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

CUnnamedFileSupply::~CUnnamedFileSupply() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_work.notify_one();
    m_pThread.reset();  // joined
    for (const CJob& job : m_jobs) {
        if (job.nFd >= 0) {
            ::close(job.nFd);
        }
    }
}

std::size_t CUnnamedFileSupply::CountAhead() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_jobs.begin(), m_jobs.end(),
                      [](const CJob& job) { return job.state != EState::Dropped; }));
}

void CUnnamedFileSupply::MakeAhead(std::string_view bytes) {
    if (!m_pThread) {
        return;  // no thread makes it: Take gives none
    }
    bool bWake = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back({std::string(bytes)});
        bWake = m_bIdle;
    }
    // The thread goes through every job there is before it waits again, so
    // it is woken only when it waits.
    if (bWake) {
        m_work.notify_one();
    }
}

CDescriptor CUnnamedFileSupply::Take(std::string_view bytes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [](const CJob& job) { return job.state != EState::Dropped; });
    if (it == m_jobs.end()) {
        return CDescriptor();
    }
    if (it->bytes != bytes) {
        DropAheadLocked();
        return CDescriptor();
    }
    m_bWriterWaits = true;
    m_made.wait(lock, [&] { return it->state == EState::Made; });
    m_bWriterWaits = false;
    CDescriptor file(it->nFd);
    m_jobs.erase(it);
    return file;
}

void CUnnamedFileSupply::DropAhead() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    DropAheadLocked();
}

// A job being made stays where it is, marked: the thread closes its file
// and removes it once made.
void CUnnamedFileSupply::DropAheadLocked() {
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->state == EState::Making || it->state == EState::Dropped) {
            it->state = EState::Dropped;
            ++it;
            continue;
        }
        if (it->nFd >= 0) {
            ::close(it->nFd);
        }
        it = m_jobs.erase(it);
    }
}

// Makes the jobs in the order they came, until stopped. A file that cannot
// be made or written is handed over as none: the writer then makes its own,
// and learns why from that.
void CUnnamedFileSupply::Supply() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto waiting = [this] {
        return std::find_if(m_jobs.begin(), m_jobs.end(),
                            [](const CJob& job) { return job.state == EState::Waiting; });
    };
    while (true) {
        auto it = waiting();
        if (it == m_jobs.end()) {
            m_bIdle = true;
            m_work.wait(lock, [&] { return m_bStop || (it = waiting()) != m_jobs.end(); });
            m_bIdle = false;
        }
        if (m_bStop) {
            return;
        }
        // Only this thread removes a job that is being made, and nothing
        // changes its bytes meanwhile.
        it->state = EState::Making;
        const std::string& bytes = it->bytes;
        lock.unlock();
        int nFd = OpenUnnamedFile(m_strDirectory);
        if (nFd >= 0 && !WriteAllToDescriptor(nFd, bytes.data(), bytes.size()).Succeeded()) {
            ::close(nFd);
            nFd = -1;
        }
        lock.lock();
        if (it->state == EState::Dropped) {
            if (nFd >= 0) {
                ::close(nFd);
            }
            m_jobs.erase(it);
            continue;
        }
        it->nFd = nFd;
        it->state = EState::Made;
        if (m_bWriterWaits) {
            m_made.notify_one();
        }
    }
}
