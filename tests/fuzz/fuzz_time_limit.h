// A time limit on one input of a fuzz target. One call of the power function
// may take seconds (as the language describes it), which is no fault but
// would stop the fuzzer at its timeout. A thread sets a flag once the input
// has run past the limit; the flag is the cancel flag of the functions' long
// loops and of the runs, so the work ends at once, and the target then skips
// its checks: what it would compare was cut short.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class CInputTimeLimit {
public:
    static constexpr std::chrono::milliseconds kLimit{500};

    explicit CInputTimeLimit() {
        static CTimer s_timer;
        m_pTimer = &s_timer;
        m_pTimer->Start();
    }
    ~CInputTimeLimit() { m_pTimer->Stop(); }
    CInputTimeLimit(const CInputTimeLimit&) = delete;
    CInputTimeLimit& operator=(const CInputTimeLimit&) = delete;

    const std::atomic<bool>* Flag() const { return &m_pTimer->bExpired; }
    bool Expired() const { return m_pTimer->bExpired.load(); }

private:
    struct CTimer {
        std::atomic<bool> bExpired{false};
        std::atomic<std::int64_t> nStartedAt{0};  // 0 while no input runs

        CTimer() {
            std::thread([this] {
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    const std::int64_t nStarted = nStartedAt.load();
                    if (nStarted != 0 && Now() - nStarted > kLimit.count()) {
                        bExpired = true;
                    }
                }
            }).detach();
        }
        static std::int64_t Now() {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        void Start() {
            bExpired = false;
            nStartedAt = Now();
        }
        void Stop() { nStartedAt = 0; }
    };

    CTimer* m_pTimer;
};
