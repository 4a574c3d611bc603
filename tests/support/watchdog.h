// A guard for tests of things that once hung (a pipe that blocks an open, a
// loop without end): if the guarded part is still running after a generous
// time, the test process stops with a message, so that a regression fails
// the suite instead of holding it. It asserts nothing about speed.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CWatchdog {
public:
    CWatchdog(std::chrono::seconds limit, std::string strWhat)
        : m_strWhat(std::move(strWhat)), m_thread([this, limit] { Watch(limit); }) {}
    ~CWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, limit, [this] { return m_bDone; })) {
            const std::string strLine = "watchdog: still running after " +
                                        std::to_string(limit.count()) + " s: " + m_strWhat + "\n";
            (void)::write(STDERR_FILENO, strLine.data(), strLine.size());
            ::_exit(124);
        }
    }

    std::string m_strWhat;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_thread;  // last: it starts once the rest is ready
};
