// A thread that runs one function on a stack of a given size, and that is
// asked to stop and joined when it goes, as a std::jthread is. The threads
// of runs (the workers, the supply of files made ahead) need little stack: a
// stack of the system's default size (8 MiB of address space each, as a
// rule) would make fifteen workers cost more than a whole run where the
// address space is limited (ulimit -v), and fail a run that one thread does.
//
// Where the address space is limited, the first such thread also keeps the
// allocator to its main arena: an arena of each thread's own reserves far
// more address space than a worker allocates.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stop_token>

class CSmallStackThread {
public:
    // Enough for the evaluation, the encoders and the system's calls they
    // make, many times over.
    static constexpr std::size_t kStackBytes = std::size_t{1} << 20;

    // Starts body on a new thread with a stack of nStackBytes; throws
    // std::system_error when the system makes no thread.
    explicit CSmallStackThread(std::function<void(std::stop_token)> body,
                               std::size_t nStackBytes = kStackBytes);
    // Asks the thread to stop and waits for it.
    ~CSmallStackThread();
    CSmallStackThread(const CSmallStackThread&) = delete;
    CSmallStackThread& operator=(const CSmallStackThread&) = delete;

    void RequestStop() { m_stop.request_stop(); }

private:
    static void* Run(void* pThread);

    std::stop_source m_stop;
    std::function<void(std::stop_token)> m_body;
    void* m_pMapped = nullptr;  // the stack, below it a page that no access may reach
    std::size_t m_nMapped = 0;
    pthread_t m_thread{};
};
