#include "archive/file_replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "archive/path_parts.h"
#include "archive/temporary_names.h"

namespace {

// Tries at new temporary names before giving up.
constexpr int kCreateAttempts = 100;
// Ordinary permissions: read and write for everyone, less the umask.
constexpr mode_t kCreateMode = 0666;
// Symbolic links followed from the path to the target before giving up, as
// the system does (ELOOP).
constexpr int kMaxLinkHops = 40;

std::atomic<unsigned> g_nTemporaryCounter{0};
std::atomic<bool> g_bUseUnnamed{true};

// How an unnamed file is given a name: straight from its descriptor
// (AT_EMPTY_PATH, which the system allows with CAP_DAC_READ_SEARCH and, on
// newer systems, to the process that opened the file), or through its name
// under /proc. Found once per process.
enum class ELinkWay { Unknown, Descriptor, ProcName, None };
std::atomic<ELinkWay> g_linkWay{ELinkWay::Unknown};

// The text of a symbolic link; empty when it cannot be read.
std::string ReadLink(const std::string& strPath) {
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t nLength = ::readlink(strPath.c_str(), buffer.data(), buffer.size());
        if (nLength < 0) {
            return {};
        }
        if (static_cast<std::size_t>(nLength) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(nLength));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The name through which the system reaches an open descriptor's file.
std::string ProcPath(int nFd) {
    return "/proc/self/fd/" + std::to_string(nFd);
}

// The system's name of a folder part ("" or ending with '/').
const char* FolderForSystem(const std::string& strDirectory) {
    return strDirectory.empty() ? "." : strDirectory.c_str();
}

// Which way links the unnamed file nFd, made in strDirectory, in. Asked by
// linking it at the folder's own "." name: that name exists, so the system
// answers EEXIST only once it has found the file to link, and links nothing.
// Any other answer is not remembered (the folder may have gone meanwhile).
ELinkWay FindLinkWay(int nFd, const std::string& strDirectory) {
    const ELinkWay known = g_linkWay.load(std::memory_order_relaxed);
    if (known != ELinkWay::Unknown) {
        return known;
    }
    const std::string strProbe = strDirectory + ".";
    ELinkWay way = ELinkWay::None;
    if (::linkat(nFd, "", AT_FDCWD, strProbe.c_str(), AT_EMPTY_PATH) != 0 && errno == EEXIST) {
        way = ELinkWay::Descriptor;
    } else if (::linkat(AT_FDCWD, ProcPath(nFd).c_str(), AT_FDCWD, strProbe.c_str(),
                        AT_SYMLINK_FOLLOW) != 0 &&
               errno == EEXIST) {
        way = ELinkWay::ProcName;
    } else {
        return ELinkWay::None;
    }
    g_linkWay.store(way, std::memory_order_relaxed);
    return way;
}

}  // namespace

std::optional<std::string> FollowLinks(const std::string& strPath) {
    std::string strTarget = strPath;
    for (int nHops = 0;; ++nHops) {
        struct stat st {};
        if (::lstat(strTarget.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return strTarget;
        }
        if (nHops == kMaxLinkHops) {
            return std::nullopt;
        }
        const std::string strLink = ReadLink(strTarget);
        if (strLink.empty()) {
            return strTarget;
        }
        strTarget = strLink[0] == '/' ? strLink : FolderPrefixOf(strTarget) + strLink;
    }
}

void CFileReplacement::UseUnnamedTemporaryFiles(bool bUse) {
    g_bUseUnnamed = bUse;
}

CFileReplacement::~CFileReplacement() {
    RemoveTemporary();
}

bool CFileReplacement::Open(const std::string& strPath, EExisting existing, EFlush flush) {
    if (m_state != EState::Idle) {
        return false;
    }
    m_existing = existing;
    m_flush = flush;
    CDescriptor target;
    if (!ResolveTarget(strPath)) {
        return false;
    }
    if (!m_bLeftoversRemoved) {
        RemoveLeftoverTemporaryFiles(m_strDirectory, [this](std::string_view base) {
            return IsTemporaryFileOf(base, m_strBaseName);
        });
    }
    if (!InspectTarget(existing) || !OpenTarget(target) || !CreateTemporary(target) ||
        !KeepPermissions()) {
        return false;
    }
    m_state = EState::Open;
    return true;
}

// A file opened here is never more than new: its name is not looked at
// until Commit links it in.
bool CFileReplacement::OpenNew(const std::string& strPath, EFlush flush, CDescriptor unnamed) {
    if (m_state != EState::Idle) {
        return false;
    }
    m_bNewOnly = true;
    m_flush = flush;
    m_strTarget = strPath;
    m_strDirectory = FolderPrefixOf(strPath);
    m_strBaseName = strPath.substr(m_strDirectory.size());
    if (m_strBaseName.empty()) {
        return Fail(EStep::Naming, EISDIR);
    }
    const int nErrno = m_bNamedOnly ? EOPNOTSUPP : CreateUnnamed(std::move(unnamed));
    if (nErrno != 0) {
        return Fail(EStep::Creating, nErrno);
    }
    m_state = EState::Open;
    return true;
}

bool CFileReplacement::Commit() {
    if (m_state != EState::Open) {
        return m_state == EState::Committed;
    }
    bool bLinked = false;
    if (!Flush() || !LinkAtTarget(bLinked)) {
        return false;
    }
    if (!bLinked && (!LinkAndClose() || !Replace())) {
        return false;
    }
    m_state = EState::Committed;
    if (!m_bInPlace && m_flush == EFlush::ToDisk) {
        SyncDirectory();
    }
    return true;
}

// Follows symbolic links from strPath to the file they end at, which may not
// exist yet: replacing that file keeps every link a link.
bool CFileReplacement::ResolveTarget(const std::string& strPath) {
    std::optional<std::string> strTarget = FollowLinks(strPath);
    if (!strTarget) {
        m_strTarget = strPath;
        return Fail(EStep::Naming, ELOOP);
    }
    m_strTarget = std::move(*strTarget);
    m_strDirectory = FolderPrefixOf(m_strTarget);
    m_strBaseName = m_strTarget.substr(m_strDirectory.size());
    if (m_strBaseName.empty()) {
        m_bTargetExisted = true;  // a folder
        return Fail(EStep::Naming, EISDIR);
    }
    return true;
}

bool CFileReplacement::InspectTarget(EExisting existing) {
    struct stat st {};
    m_bTargetExisted = ::stat(m_strTarget.c_str(), &st) == 0;
    if (!m_bTargetExisted) {
        return true;  // a missing folder or a forbidden one shows when creating
    }
    if (existing == EExisting::Keep) {
        return Fail(EStep::Exists, EEXIST);
    }
    if (!S_ISREG(st.st_mode)) {
        return Fail(EStep::Checking, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, st.st_mode & S_IFMT);
    }
    m_bTargetIsRegular = true;
    m_bTargetHasOtherLinks = st.st_nlink > 1;
    m_nTargetMode = st.st_mode & 07777;
    return true;
}

// A target that exists must be one the user may write, whatever its folder
// allows: opening it for writing (without creating or truncating) asks the
// system exactly that. Non-blocking, in case it has become a pipe meanwhile.
bool CFileReplacement::OpenTarget(CDescriptor& target) {
    if (!m_bTargetExisted) {
        return true;
    }
    target = CDescriptor(::open(m_strTarget.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.IsOpen()) {
        return Fail(EStep::OpeningTarget, errno);
    }
    struct stat st {};
    if (::fstat(target.Get(), &st) != 0) {
        return Fail(EStep::OpeningTarget, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return Fail(EStep::Checking, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, st.st_mode & S_IFMT);
    }
    return true;
}

bool CFileReplacement::CreateTemporary(CDescriptor& target) {
    if (m_bTargetHasOtherLinks) {
        return BeginInPlace(std::move(target));
    }
    if (!m_bNamedOnly && CreateUnnamed() == 0) {
        return true;
    }
    const int nErrno = CreateNamed();
    if (nErrno == 0) {
        return true;
    }
    // The folder refuses new files, but the file itself may be written.
    if ((nErrno == EACCES || nErrno == EPERM) && target.IsOpen()) {
        return BeginInPlace(std::move(target));
    }
    return Fail(EStep::Creating, nErrno);
}

// An unnamed file in the target's folder (file, when one was made ahead),
// to be linked in at Commit. Gives 0, or the error number of the failure:
// EOPNOTSUPP where the file system makes no unnamed files or none can be
// linked in. A named file then takes its place.
int CFileReplacement::CreateUnnamed(CDescriptor file) {
    if (!file.IsOpen()) {
        const int nFd = OpenUnnamedFile(m_strDirectory);
        if (nFd < 0) {
            return errno;
        }
        file = CDescriptor(nFd);
    }
    if (FindLinkWay(file.Get(), m_strDirectory) == ELinkWay::None) {
        return EOPNOTSUPP;
    }
    m_file = std::move(file);
    m_bUnnamed = true;
    return 0;
}

// Gives the unnamed file the name strPath: 0, or the error number. A
// process whose rights have changed since the way was found (a child that
// gave them up) may no longer link from the descriptor (ENOENT): its name
// under /proc is tried then, and kept if it serves.
int CFileReplacement::LinkUnnamedAt(const std::string& strPath) const {
    if (g_linkWay.load(std::memory_order_relaxed) == ELinkWay::Descriptor) {
        if (::linkat(m_file.Get(), "", AT_FDCWD, strPath.c_str(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT) {
            return errno;
        }
    }
    if (::linkat(AT_FDCWD, ProcPath(m_file.Get()).c_str(), AT_FDCWD, strPath.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
        return errno;
    }
    g_linkWay.store(ELinkWay::ProcName, std::memory_order_relaxed);
    return 0;
}

// A new file beside the target, named after it and hidden:
// ".NAME.PID-N.tmp". Gives 0, or the error number of the last attempt.
int CFileReplacement::CreateNamed() {
    for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
        const std::string strPath = NextTemporaryPath();
        const int nFd =
            ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
        if (nFd >= 0) {
            m_strTemporaryPath = strPath;
            m_file = CDescriptor(nFd);
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return errno;
}

std::string CFileReplacement::NextTemporaryPath() const {
    return m_strDirectory + "." + TemporaryBaseFor(m_strBaseName) + "." +
           std::to_string(::getpid()) + "-" + std::to_string(++g_nTemporaryCounter) + ".tmp";
}

// The target itself, emptied, takes the new contents directly.
bool CFileReplacement::BeginInPlace(CDescriptor target) {
    if (::ftruncate(target.Get(), 0) != 0) {
        return Fail(EStep::Emptying, errno);
    }
    (void)ClearNonBlocking(target.Get());
    m_file = std::move(target);
    m_bInPlace = true;
    return true;
}

bool CFileReplacement::KeepPermissions() {
    if (!m_bInPlace && m_bTargetIsRegular &&
        ::fchmod(m_file.Get(), static_cast<mode_t>(m_nTargetMode)) != 0) {
        return Fail(EStep::KeepingPermissions, errno);
    }
    return true;
}

bool CFileReplacement::Flush() {
    if (m_flush == EFlush::ToDisk && ::fsync(m_file.Get()) != 0) {
        return Fail(EStep::Flushing, errno);
    }
    return true;
}

// Where nothing was at the target, the unnamed file is linked in at the
// target's name, which is all a new file needs (bLinked). If something has
// appeared there meanwhile, an OpenNew file fails, and an Open file takes
// the ordinary way, which replaces it or keeps it as asked.
bool CFileReplacement::LinkAtTarget(bool& bLinked) {
    if (!m_bUnnamed || m_bTargetExisted) {
        return true;
    }
    const int nErrno = LinkUnnamedAt(m_strTarget);
    if (nErrno != 0) {
        if (m_bNewOnly) {
            return Fail(nErrno == EEXIST ? EStep::Exists : EStep::Replacing, nErrno);
        }
        return true;  // the ordinary way follows
    }
    m_bUnnamed = false;
    if (!m_file.Close()) {
        // Closing can report a write that failed late: the file must not stay
        // as if it were complete. It is the one just linked in; nothing was
        // there before.
        const int nClose = errno;
        ::unlink(m_strTarget.c_str());
        return Fail(EStep::Closing, nClose);
    }
    bLinked = true;
    return true;
}

// An unnamed file gets its temporary name here, once its contents are
// complete, so that the rename below is the same for both kinds.
bool CFileReplacement::LinkAndClose() {
    if (m_bUnnamed && !LinkUnnamed()) {
        return false;
    }
    if (!m_file.Close()) {
        return Fail(EStep::Closing, errno);
    }
    return true;
}

bool CFileReplacement::LinkUnnamed() {
    int nErrno = 0;
    for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
        const std::string strPath = NextTemporaryPath();
        nErrno = LinkUnnamedAt(strPath);
        if (nErrno == 0) {
            m_bUnnamed = false;
            m_strTemporaryPath = strPath;
            return true;
        }
        if (nErrno != EEXIST) {
            break;
        }
    }
    return Fail(EStep::Replacing, nErrno);
}

bool CFileReplacement::Replace() {
    if (m_bInPlace) {
        return true;
    }
    const char* pszFrom = m_strTemporaryPath.c_str();
    const char* pszTo = m_strTarget.c_str();
    if (m_existing == EExisting::Replace) {
        if (::rename(pszFrom, pszTo) != 0) {
            return Fail(EStep::Replacing, errno);
        }
    } else if (::renameat2(AT_FDCWD, pszFrom, AT_FDCWD, pszTo, RENAME_NOREPLACE) != 0) {
        // A file system without the flag: a link, which never replaces.
        if ((errno != EINVAL && errno != ENOSYS) || ::link(pszFrom, pszTo) != 0) {
            return Fail(EStep::Replacing, errno);
        }
        ::unlink(pszFrom);
    }
    m_strTemporaryPath.clear();
    return true;
}

// Makes the rename itself durable. The new file is in place whatever this
// gives, so a failure here is not reported.
void CFileReplacement::SyncDirectory() const {
    CDescriptor directory(
        ::open(FolderForSystem(m_strDirectory), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen()) {
        ::fsync(directory.Get());
    }
}

bool CFileReplacement::Fail(EStep step, int nErrno, unsigned nFileType) {
    m_state = EState::Failed;
    m_failure = CFailure{step, nErrno, nFileType};
    RemoveTemporary();
    return false;
}

void CFileReplacement::RemoveTemporary() {
    // The contents are being thrown away: how the close ends does not matter.
    // An unnamed file goes with its descriptor.
    (void)m_file.Close();
    m_bUnnamed = false;
    if (!m_strTemporaryPath.empty()) {
        ::unlink(m_strTemporaryPath.c_str());
        m_strTemporaryPath.clear();
    }
}

// A system without unnamed files opens the folder itself, and answers EISDIR
// for writing it.
int OpenUnnamedFile(const std::string& strDirectory) {
    if (!g_bUseUnnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int nFd =
        ::open(FolderForSystem(strDirectory), O_TMPFILE | O_WRONLY | O_CLOEXEC, kCreateMode);
    if (nFd < 0 && errno == EISDIR) {
        errno = EOPNOTSUPP;
    }
    return nFd;
}

std::string DescribeFileType(unsigned nFileType) {
    switch (nFileType) {
        case S_IFREG:
            return "a regular file";
        case S_IFDIR:
            return "a directory";
        case S_IFIFO:
            return "a named pipe";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFSOCK:
            return "a socket";
        default:
            return "not a regular file";
    }
}

std::string DescribeTargetAfterFailure(bool bTargetExisted, bool bWroteInPlace) {
    if (bWroteInPlace) {
        return "The file could not be replaced safely (its folder cannot be written to, or it has "
               "other hard links), so it was written over directly and is now incomplete.";
    }
    return bTargetExisted ? "The file that was there has been left as it was." : "";
}
