#include "archive/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// Tries at new temporary names before giving up.
constexpr int kCreateAttempts = 100;
// Target names from this length on give the temporary file a short name of
// its own, so that the temporary name cannot grow too long.
constexpr std::size_t kLongBaseName = 200;
// Ordinary permissions: read and write for everyone, less the umask.
constexpr mode_t kCreateMode = 0666;

std::atomic<unsigned> g_nTemporaryCounter{0};

}  // namespace

CFileReplacement::~CFileReplacement() {
    RemoveTemporary();
}

bool CFileReplacement::Open(const std::string& strPath) {
    if (m_state != EState::Idle) {
        return false;
    }
    ResolveTarget(strPath);
    if (m_strBaseName.empty()) {
        return Fail(EStep::Naming, EISDIR);
    }
    if (!CreateTemporary() || !KeepPermissions()) {
        return false;
    }
    m_state = EState::Open;
    return true;
}

bool CFileReplacement::Commit() {
    if (m_state != EState::Open) {
        return m_state == EState::Committed;
    }
    if (!FlushAndClose() || !Replace()) {
        return false;
    }
    m_state = EState::Committed;
    SyncDirectory();
    return true;
}

void CFileReplacement::ResolveTarget(const std::string& strPath) {
    m_strTarget = strPath;
    struct stat st {};
    if (::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* pszResolved = ::realpath(strPath.c_str(), nullptr)) {
            m_strTarget = pszResolved;
            std::free(pszResolved);
        }
    }
    m_bTargetExisted = ::stat(m_strTarget.c_str(), &st) == 0;
    m_bTargetIsRegular = m_bTargetExisted && S_ISREG(st.st_mode);
    m_nTargetMode = m_bTargetIsRegular ? st.st_mode & 07777 : 0;
    const std::size_t nSlash = m_strTarget.rfind('/');
    m_strDirectory = nSlash == std::string::npos ? "" : m_strTarget.substr(0, nSlash + 1);
    m_strBaseName = nSlash == std::string::npos ? m_strTarget : m_strTarget.substr(nSlash + 1);
}

// A new file beside the target, named after it and hidden:
// ".NAME.PID-N.tmp".
bool CFileReplacement::CreateTemporary() {
    for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
        const std::string strTag =
            std::to_string(::getpid()) + "-" + std::to_string(++g_nTemporaryCounter) + ".tmp";
        const std::string strName = m_strBaseName.size() < kLongBaseName
                                        ? "." + m_strBaseName + "." + strTag
                                        : ".serivox-" + strTag;
        const std::string strPath = m_strDirectory + strName;
        const int nFd =
            ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
        if (nFd >= 0) {
            m_strTemporaryPath = strPath;
            m_file = CDescriptor(nFd);
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return Fail(EStep::Creating, errno);
}

bool CFileReplacement::KeepPermissions() {
    if (m_bTargetIsRegular && ::fchmod(m_file.Get(), static_cast<mode_t>(m_nTargetMode)) != 0) {
        return Fail(EStep::KeepingPermissions, errno);
    }
    return true;
}

bool CFileReplacement::FlushAndClose() {
    if (::fsync(m_file.Get()) != 0) {
        return Fail(EStep::Flushing, errno);
    }
    if (!m_file.Close()) {
        return Fail(EStep::Closing, errno);
    }
    return true;
}

bool CFileReplacement::Replace() {
    if (::rename(m_strTemporaryPath.c_str(), m_strTarget.c_str()) != 0) {
        return Fail(EStep::Replacing, errno);
    }
    m_strTemporaryPath.clear();
    return true;
}

// Makes the rename itself durable. The new file is in place whatever this
// gives, so a failure here is not reported.
void CFileReplacement::SyncDirectory() const {
    CDescriptor directory(::open(m_strDirectory.empty() ? "." : m_strDirectory.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen()) {
        ::fsync(directory.Get());
    }
}

bool CFileReplacement::Fail(EStep step, int nErrno) {
    m_state = EState::Failed;
    m_failure = CFailure{step, nErrno};
    RemoveTemporary();
    return false;
}

void CFileReplacement::RemoveTemporary() {
    // The contents are being thrown away: how the close ends does not matter.
    (void)m_file.Close();
    if (!m_strTemporaryPath.empty()) {
        ::unlink(m_strTemporaryPath.c_str());
        m_strTemporaryPath.clear();
    }
}
