// Sets a flag from another thread after a while: a user who cancels a run
// that is under way. The time only lets the run get going; no test asserts
// anything about it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

class CSetLater {
public:
    CSetLater(std::atomic<bool>& bFlag, std::chrono::milliseconds delay)
        : m_thread([&bFlag, delay] {
              std::this_thread::sleep_for(delay);
              bFlag = true;
          }) {}
    ~CSetLater() { m_thread.join(); }
    CSetLater(const CSetLater&) = delete;
    CSetLater& operator=(const CSetLater&) = delete;

private:
    std::thread m_thread;
};
