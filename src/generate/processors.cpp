/*
 * Counts the processors in the affinity mask, falling back on the thread library's count, which
 * may be 0, hence the floor.
 */
#include "generate/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int nCount = CPU_COUNT(&set);
        if (nCount > 0) {
            return static_cast<unsigned>(nCount);
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}
