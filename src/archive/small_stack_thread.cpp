#include "archive/small_stack_thread.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <system_error>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

bool IsLimited(int nResource) {
    rlimit limit{};
    return ::getrlimit(nResource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// One arena for all threads where the address space is limited: the arena
// of a thread's own reserves 64 MiB of it at once (on 64-bit systems), while
// the main arena grows by what is allocated.
void KeepToOneArenaUnderALimit() {
#if defined(__GLIBC__)
    if (IsLimited(RLIMIT_AS) || IsLimited(RLIMIT_DATA)) {
        ::mallopt(M_ARENA_MAX, 1);
    }
#endif
}

}  // namespace

// The stack is mapped here and unmapped once the thread is joined: the
// system's thread library would keep the stacks of ended threads mapped for
// later threads, so that the address space they took would not come back.
CSmallStackThread::CSmallStackThread(std::function<void(std::stop_token)> body,
                                     std::size_t nStackBytes)
    : m_body(std::move(body)) {
    static std::once_flag arenas;
    std::call_once(arenas, &KeepToOneArenaUnderALimit);
    const auto nPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_nMapped =
        (std::max<std::size_t>(nStackBytes, PTHREAD_STACK_MIN) + nPage - 1) / nPage * nPage + nPage;
    void* const pMapped = ::mmap(nullptr, m_nMapped, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (pMapped == MAP_FAILED) {
        throw std::system_error(errno, std::generic_category(), "cannot map a thread's stack");
    }
    m_pMapped = pMapped;
    // The lowest page stays unmapped for access: a stack that overflowed
    // stops the program there instead of writing over other memory.
    int nError = ::mprotect(m_pMapped, nPage, PROT_NONE) == 0 ? 0 : errno;
    pthread_attr_t attributes;
    if (nError == 0) {
        nError = ::pthread_attr_init(&attributes);
        if (nError == 0) {
            nError = ::pthread_attr_setstack(&attributes, static_cast<char*>(m_pMapped) + nPage,
                                             m_nMapped - nPage);
            if (nError == 0) {
                nError = ::pthread_create(&m_thread, &attributes, &CSmallStackThread::Run, this);
            }
            ::pthread_attr_destroy(&attributes);
        }
    }
    if (nError != 0) {
        ::munmap(m_pMapped, m_nMapped);
        throw std::system_error(nError, std::generic_category(), "cannot start a thread");
    }
}

CSmallStackThread::~CSmallStackThread() {
    m_stop.request_stop();
    ::pthread_join(m_thread, nullptr);
    ::munmap(m_pMapped, m_nMapped);
}

void* CSmallStackThread::Run(void* pThread) {
    auto* const pSelf = static_cast<CSmallStackThread*>(pThread);
    pSelf->m_body(pSelf->m_stop.get_token());
    return nullptr;
}
