#include "archive/unnamed_file_supply.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "archive/file_replacement.h"

// Where the system makes no thread for it, the supply stays empty: Take
// gives none, and the writer makes every file itself.
CUnnamedFileSupply::CUnnamedFileSupply(std::string strDirectory)
    : m_strDirectory(std::move(strDirectory)) {
    try {
        m_thread = std::thread([this] { Supply(); });
    } catch (const std::system_error&) {
    }
}

CUnnamedFileSupply::~CUnnamedFileSupply() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (; m_nCount > 0; --m_nCount) {
        ::close(m_files[m_nFirst]);
        m_nFirst = (m_nFirst + 1) % kFiles;
    }
}

CDescriptor CUnnamedFileSupply::Take() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nCount == 0) {
        return CDescriptor();
    }
    CDescriptor file(m_files[m_nFirst]);
    m_nFirst = (m_nFirst + 1) % kFiles;
    --m_nCount;
    // Woken once per half of the ring rather than for every file taken.
    if (m_nCount == kRefillAt) {
        m_wake.notify_one();
    }
    return file;
}

// Fills the ring whenever it runs low, until stopped. A file that cannot be
// made ends the supply: the writer makes its own from then on, and learns
// why from that.
void CUnnamedFileSupply::Supply() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_bStop || m_nCount <= kRefillAt; });
        while (!m_bStop && m_nCount < kFiles) {
            lock.unlock();
            const int nFd = OpenUnnamedFile(m_strDirectory);
            lock.lock();
            if (nFd < 0) {
                return;
            }
            m_files[(m_nFirst + m_nCount) % kFiles] = nFd;
            ++m_nCount;
        }
        if (m_bStop) {
            return;
        }
    }
}
