#include "format/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "archive/path_parts.h"

namespace {

using EStatus = EOpenStatus;

// The run's outputs are not flushed to disk before they take the target's
// place, as a saved project is. A project file is the user's work; an output
// can be made again from its project. An interruption, a failed write, a full
// disk and two runs at once all leave the previous file or the new one whole
// without a flush (the replacement is a rename, or a link that never
// replaces); only a crash of the system itself could leave a new file that
// has not reached the disk, and for that waiting for the disk at each run
// (and at each of thousands of frames) would cost far more than it saves.
constexpr CFileReplacement::EFlush kOutputFlush = CFileReplacement::EFlush::None;

// Frames made the quick way before their files are made ahead on a thread
// of their own: a run of a few frames does without the thread.
constexpr unsigned kFramesBeforeSupply = 16;
// The most frames whose files wait made ahead.
constexpr std::size_t kFramesAhead = 32;

std::string FormatErrno(int nErrno) {
    return "(err " + std::to_string(nErrno) + ")";
}

}  // namespace

std::string DescribeOpenFailure(const COpenResult& result) {
    switch (result.status) {
        case EStatus::Opened:
            return {};
        case EStatus::Exists:
            return "You have the 'Overwrite' option off and the output file already exists:";
        case EStatus::OpenFailed:
            return "Error opening output file " + FormatErrno(result.nErrno) + ":";
        case EStatus::ReopenFailed:
            return "Error re-opening output file " + FormatErrno(result.nErrno) + ":";
    }
    return {};
}

std::string DescribeWriteFailure(const std::string& strPath, int nErrno) {
    return "Error writing output file " + FormatErrno(nErrno) + ":\n" + strPath + "\n" +
           std::generic_category().message(nErrno);
}

std::string ShowNulBytes(std::string_view strName) {
    std::string shown;
    for (const char c : strName) {
        if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return shown;
}

std::optional<CNotice> CheckOutputFileName(const std::string& strPath) {
    if (strPath.find('\0') == std::string::npos) {
        return std::nullopt;
    }
    return MakeWarning(kFileErrorCaption,
                       "The output file name holds a NUL byte, which no file name can hold:\n" +
                           ShowNulBytes(strPath));
}

void WriteText(COutputTarget& target, std::string_view text) {
    target.Write(text);
}

void COutputTarget::UseDescriptor(int nFd, std::string strShown) {
    m_nGivenFd = nFd;
    m_strPath = std::move(strShown);
    m_bDirect = true;
}

std::string COutputTarget::Check(const std::string& strPath, bool bOverwrite) {
    if (m_nGivenFd >= 0) {
        return {};
    }
    return DescribeOpenFailure(CheckTarget(strPath, bOverwrite));
}

std::string COutputTarget::Open() {
    return DescribeOpenFailure(OpenTarget());
}

// Creating the file exclusively fails with EEXIST for anything at the path,
// a dangling link included; with Overwrite on, truncating it fails as
// opening it for writing does, which is asked here without truncating.
// Creating a new file fails as the folder's permissions and the path say.
COpenResult COutputTarget::CheckTarget(const std::string& strPath, bool bOverwrite) {
    m_strPath = strPath;
    m_bOverwrite = bOverwrite;
    struct stat st {};
    if (::lstat(strPath.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            return {EStatus::OpenFailed, errno};
        }
        if (strPath.empty() || strPath.back() == '/') {
            return {EStatus::OpenFailed, strPath.empty() ? ENOENT : EISDIR};
        }
        if (m_pFolder != nullptr && m_pFolder->bWritable) {
            return {EStatus::Opened, 0};
        }
        if (::faccessat(AT_FDCWD, FolderOf(strPath).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return {EStatus::OpenFailed, errno};
        }
        if (m_pFolder != nullptr) {
            m_pFolder->bWritable = true;
        }
        return {EStatus::Opened, 0};
    }
    m_bTargetThere = true;
    if (!bOverwrite) {
        return {EStatus::Exists, EEXIST};
    }
    // Without waiting: a pipe without a reader refuses (ENXIO) rather than
    // holding the run.
    CDescriptor probe(::open(strPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!probe.IsOpen()) {
        // A dangling link: the file it names is created, as Save creates it.
        if (errno == ENOENT && S_ISLNK(st.st_mode)) {
            return {EStatus::Opened, 0};
        }
        return {EStatus::ReopenFailed, errno};
    }
    if (::fstat(probe.Get(), &st) != 0) {
        return {EStatus::ReopenFailed, errno};
    }
    if (!S_ISREG(st.st_mode)) {
        m_direct = std::move(probe);  // nothing there to keep: written as it is
        m_bDirect = true;
    }
    return {EStatus::Opened, 0};
}

COpenResult COutputTarget::OpenTarget() {
    if (m_nGivenFd >= 0) {
        m_nFd = m_nGivenFd;
        return {EStatus::Opened, 0};
    }
    if (m_direct.IsOpen()) {
        // Writing a stream waits for its reader.
        (void)ClearNonBlocking(m_direct.Get());
        m_nFd = m_direct.Get();
        return {EStatus::Opened, 0};
    }
    m_replacement.emplace();
    if (m_pFolder != nullptr && !m_pFolder->bUnnamed) {
        m_replacement->UseNamedTemporaryFile();
    }
    if (m_pFolder != nullptr) {
        m_replacement->LeftoversRemoved();  // by the format, once for all the frames
    }
    if (!m_replacement->Open(
            m_strPath,
            m_bOverwrite ? CFileReplacement::EExisting::Replace : CFileReplacement::EExisting::Keep,
            kOutputFlush)) {
        return DescribeReplacementFailure();
    }
    m_nFd = m_replacement->Descriptor();
    m_bInPlace = m_replacement->WritesInPlace();
    m_bTargetThere = m_bTargetThere || m_replacement->TargetExisted();
    return {EStatus::Opened, 0};
}

// A failure of the replacement as the open step tells it: a file that
// appeared with Overwrite off, or the failure to create or re-open it.
COpenResult COutputTarget::DescribeReplacementFailure() const {
    const CFileReplacement::CFailure& failure = *m_replacement->Failure();
    const bool bAppeared = failure.step == CFileReplacement::EStep::Exists ||
                           (!m_bOverwrite && failure.step == CFileReplacement::EStep::Replacing &&
                            failure.nErrno == EEXIST);
    if (bAppeared) {
        return {EStatus::Exists, EEXIST};
    }
    const bool bThere = m_bTargetThere || m_replacement->TargetExisted();
    return {bThere ? EStatus::ReopenFailed : EStatus::OpenFailed, failure.nErrno};
}

void COutputTarget::Write(std::string_view bytes) {
    if (m_nFd < 0 || HasFailed() || bytes.empty()) {
        return;
    }
    const auto written = WriteAllToDescriptor(m_nFd, bytes.data(), bytes.size());
    m_nErrno = written.nErrno;
    m_nWritten += written.nWritten;
    // What reached a given descriptor cannot be taken back.
    m_bInPlace = m_bInPlace || (m_nGivenFd >= 0 && written.nWritten > 0);
}

void COutputTarget::Reserve(std::uint64_t nBytes) {
    if (!m_replacement || m_nFd < 0 || HasFailed() || nBytes < kReserveFrom ||
        nBytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return;
    }
    if (::fallocate(m_nFd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(nBytes)) == 0) {
        m_nReserved = nBytes;
        return;
    }
    // A refusal may leave part of the room set aside (a full disk): it is
    // given back, so that the file takes only what its bytes need.
    m_nReserved = nBytes;
    TrimReserved();
}

// The room beyond the bytes written is dropped by cutting the file at its
// own size. Cutting it fails only where nothing can be written at all; the
// file's contents are right either way, so that is no failure of the run.
void COutputTarget::TrimReserved() {
    if (m_nReserved > m_nWritten && m_nFd >= 0) {
        (void)::ftruncate(m_nFd, static_cast<off_t>(m_nWritten));
    }
    m_nReserved = 0;
}

COutputTarget::CCommitResult COutputTarget::CommitTarget() {
    CCommitResult result;
    if (m_nFd < 0) {
        return result;  // nothing was opened
    }
    TrimReserved();
    m_nFd = -1;
    if (m_direct.IsOpen()) {
        if (!m_direct.Close() && m_nErrno == 0) {
            m_nErrno = errno;
        }
    } else if (m_replacement && m_nErrno == 0 && !m_replacement->Commit()) {
        result.opened = DescribeReplacementFailure();
        if (result.opened.status != EStatus::Exists) {
            result.opened = {EStatus::Opened, 0};
            m_nErrno = m_replacement->Failure()->nErrno;
        }
    }
    if (m_nErrno != 0) {
        Abandon();
        result.strWriteFailure =
            DescribeWriteFailure(m_strPath, m_nErrno) + DescribeTargetAfterFailure();
    }
    return result;
}

std::string COutputTarget::Commit() {
    const CCommitResult result = CommitTarget();
    if (result.opened.status != EStatus::Opened) {
        return DescribeOpenFailure(result.opened) + "\n" + m_strPath;
    }
    return result.strWriteFailure;
}

void COutputTarget::Abandon() {
    // A file written in place keeps what it holds, not the room after it.
    if (m_bInPlace && m_replacement) {
        TrimReserved();
    }
    // Closing a stream that is given up on: its failure no longer matters.
    (void)m_direct.Close();
    m_replacement.reset();  // removes the temporary file
    m_nFd = -1;
}

std::string COutputTarget::DescribeTargetAfterFailure() const {
    if (m_nGivenFd >= 0) {
        return m_bInPlace ? "\nWhat went out to it before the failure is incomplete." : "";
    }
    const std::string strTarget =
        ::DescribeTargetAfterFailure(m_bTargetThere && !m_bDirect, m_bInPlace);
    return strTarget.empty() ? strTarget : "\n" + strTarget;
}

// Frames are many, and nearly always new: each costs what the system needs
// to make a file and no more, unless something is at its name. Once a name
// was taken, the next frame goes the whole way at once, as a run over the
// frames of an earlier run would otherwise make every frame twice.
COutputTarget::CFrameResult COutputTarget::WriteFrame(const std::string& strName,
                                                      std::string_view bytes, bool bOverwrite,
                                                      const std::function<std::string()>& refusal) {
    const std::string folder = FolderPrefixOf(strName);
    if (folder != m_frames.strPath) {
        m_frames = CFrameFolder();
        m_frames.strPath = folder;
    }
    if (m_frames.bUnnamed && !m_frames.bNameTaken && CreateNewFrame(strName, bytes)) {
        return {};
    }
    if (m_frames.pSupply) {
        m_frames.pSupply->DropAhead();
    }
    return ReplaceFrame(strName, bytes, bOverwrite, refusal);
}

bool COutputTarget::WantsFrameAhead() {
    if (!m_frames.pSupply || !m_frames.bUnnamed || m_frames.bNameTaken) {
        return false;
    }
    const std::size_t nAhead = m_frames.pSupply->CountAhead();
    if (nAhead >= kFramesAhead) {
        m_frames.bFillingAhead = false;
    } else if (nAhead <= kFramesAhead / 2) {
        m_frames.bFillingAhead = true;
    }
    return m_frames.bFillingAhead;
}

void COutputTarget::FrameAhead(std::string_view bytes) {
    if (m_frames.pSupply) {
        m_frames.pSupply->MakeAhead(bytes);
    }
}

// An unnamed file, written and linked in at the frame's name: true when the
// frame is there, complete. Whatever else happens leaves nothing behind and
// the whole way follows, which makes the frame or reports what it meets
// (writing it again is the price of a failure only).
bool COutputTarget::CreateNewFrame(const std::string& strName, std::string_view bytes) {
    CFileReplacement file;
    // A file made ahead holds the bytes already.
    CDescriptor unnamed = m_frames.pSupply ? m_frames.pSupply->Take(bytes) : CDescriptor();
    const bool bWritten = unnamed.IsOpen();
    if (!file.OpenNew(strName, kOutputFlush, std::move(unnamed))) {
        if (file.Failure()->nErrno == EOPNOTSUPP) {
            m_frames.bUnnamed = false;
        }
        return false;
    }
    if (!bWritten &&
        !WriteAllToDescriptor(file.Descriptor(), bytes.data(), bytes.size()).Succeeded()) {
        return false;
    }
    if (file.Commit()) {
        if (++m_frames.nMadeNew == kFramesBeforeSupply && m_bSupplyAllowed) {
            m_frames.pSupply = std::make_unique<CUnnamedFileSupply>(m_frames.strPath);
        }
        return true;
    }
    m_frames.bNameTaken = file.Failure()->step == CFileReplacement::EStep::Exists;
    if (!m_frames.bNameTaken) {
        m_frames.pSupply.reset();  // what it makes may be what failed
    }
    return false;
}

// What is at the frame's name: a file the run reads is refused; otherwise
// frame, which knows the run's frames' folder, is checked as the open step
// checks an output.
COutputTarget::CFrameResult COutputTarget::CheckFrameInto(
    COutputTarget& frame, const std::string& strName, bool bOverwrite,
    const std::function<std::string()>& refusal) {
    CFrameResult result;
    struct stat st {};
    m_frames.bNameTaken = ::lstat(strName.c_str(), &st) == 0;
    if (m_frames.bNameTaken) {
        result.strRefusal = refusal();
        if (!result.strRefusal.empty()) {
            return result;
        }
    }
    frame.m_pFolder = &m_frames;
    result.opened = frame.CheckTarget(strName, bOverwrite);
    return result;
}

// The whole way: the checks and messages of the open step, the refusal of a
// file the run reads, and the safe replacement of what is there.
COutputTarget::CFrameResult COutputTarget::ReplaceFrame(
    const std::string& strName, std::string_view bytes, bool bOverwrite,
    const std::function<std::string()>& refusal) {
    COutputTarget frame;
    CFrameResult result = CheckFrameInto(frame, strName, bOverwrite, refusal);
    if (!result.strRefusal.empty()) {
        return result;
    }
    if (result.opened.status == EStatus::Opened) {
        result.opened = frame.OpenTarget();
    }
    if (result.opened.status != EStatus::Opened) {
        return result;
    }
    frame.Write(bytes);
    const CCommitResult committed = frame.CommitTarget();
    result.opened = committed.opened;
    result.strWriteFailure = committed.strWriteFailure;
    return result;
}
