// The threads that do the work of runs: every thread that evaluates or
// encodes X is started here (the supply of frame files made ahead, below
// this layer, keeps a thread of its own). A pool keeps its threads for later
// jobs: a job goes to a thread that is idle, or to a new one when every
// thread is busy, so a job never waits for another to end (a run whose
// chunks wait for its workers cannot hold up the workers of another run).
// The threads have small stacks (CSmallStackThread), and are stopped and
// joined when the pool goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "archive/small_stack_thread.h"

class CWorkerPool {
public:
    CWorkerPool() = default;
    // Waits for the jobs in progress, and joins every thread.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // Runs job on a thread of the pool, and then done, once the thread is
    // free for another job. The job must not throw: CJobGroup keeps what its
    // jobs throw. When no thread can take the job (no new thread can be
    // made), throws what making one threw, and neither job nor done runs.
    void Start(std::function<void()> job, std::function<void()> done = {});
    // The threads started so far.
    std::size_t CountThreads() const;

private:
    void Serve(std::stop_token stop);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    struct CJob {
        std::function<void()> run;
        std::function<void()> done;
    };
    std::deque<CJob> m_jobs;
    std::size_t m_nIdle = 0;
    std::vector<std::unique_ptr<CSmallStackThread>> m_threads;  // last: stopped and joined first
};

// Jobs that are started together and waited for together: the scope guard of
// the workers of one run. Leaving the scope waits for every job, on every
// way out; the first exception a job threw is kept and thrown by Wait.
class CJobGroup {
public:
    explicit CJobGroup(CWorkerPool& pool) : m_pool(pool) {}
    ~CJobGroup();
    CJobGroup(const CJobGroup&) = delete;
    CJobGroup& operator=(const CJobGroup&) = delete;

    // Throws, as CWorkerPool::Start, when the job cannot start; the group
    // then does not wait for it.
    void Start(std::function<void()> job);
    // Waits for every job; then throws the first exception one threw.
    void Wait();

private:
    void WaitForAll();
    void EndOne();

    CWorkerPool& m_pool;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::size_t m_nRunning = 0;
    std::exception_ptr m_failure;
};
