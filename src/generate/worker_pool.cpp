#include "generate/worker_pool.h"

#include <utility>

CWorkerPool::~CWorkerPool() {
    for (const std::unique_ptr<CSmallStackThread>& pThread : m_threads) {
        pThread->RequestStop();
    }
    m_wake.notify_all();
}

// A job that no thread can take (the system makes no new thread, or there is
// no memory for it) is taken back before the failure is thrown: it never
// runs, so the caller can do its work some other way.
void CWorkerPool::Start(std::function<void()> job, std::function<void()> done) {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back({std::move(job), std::move(done)});
    if (m_jobs.size() <= m_nIdle) {
        m_wake.notify_one();
        return;
    }
    try {
        // Room first: a thread made could not be given back without this
        // lock, which it waits for.
        m_threads.reserve(m_threads.size() + 1);
        m_threads.push_back(
            std::make_unique<CSmallStackThread>([this](std::stop_token stop) { Serve(stop); }));
    } catch (...) {
        m_jobs.pop_back();
        throw;
    }
}

std::size_t CWorkerPool::CountThreads() const {
    const std::lock_guard lock(m_mutex);
    return m_threads.size();
}

// A thread counts as idle again before its job's done is called, so that
// whoever waits for the job finds the thread free for the next one.
void CWorkerPool::Serve(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    ++m_nIdle;
    for (;;) {
        const bool bJob = m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); });
        --m_nIdle;
        if (!bJob) {
            return;  // stopped
        }
        CJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job.run();
        lock.lock();
        ++m_nIdle;
        if (job.done) {
            lock.unlock();
            job.done();
            lock.lock();
        }
    }
}

CJobGroup::~CJobGroup() {
    WaitForAll();
}

void CJobGroup::Start(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_nRunning;
    }
    // A job that did not start is not waited for.
    try {
        m_pool.Start(
            [this, job = std::move(job)] {
                try {
                    job();
                } catch (...) {
                    const std::lock_guard lock(m_mutex);
                    if (!m_failure) {
                        m_failure = std::current_exception();
                    }
                }
            },
            [this] { EndOne(); });
    } catch (...) {
        EndOne();
        throw;
    }
}

void CJobGroup::EndOne() {
    const std::lock_guard lock(m_mutex);
    if (--m_nRunning == 0) {
        m_done.notify_all();
    }
}

void CJobGroup::WaitForAll() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_nRunning == 0; });
}

void CJobGroup::Wait() {
    WaitForAll();
    const std::lock_guard lock(m_mutex);
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}
