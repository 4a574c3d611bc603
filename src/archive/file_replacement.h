// Safe file replacement: new contents go to a temporary file beside the
// target, and only Commit puts them in the target's place, after they are
// flushed to disk (unless the caller does without). Until then the target
// stays exactly as it was; on every way out other than a successful Commit
// (a failure, an early return, an exception) the temporary file is removed.
// The temporary file has no name where the file system allows it
// (O_TMPFILE) until its contents are complete; at Commit it is linked in at
// the target's own name when nothing is there, and otherwise at a hidden
// temporary name, ".NAME.PID-N.tmp" (NAME the target's name, or one made
// from it when that is long), and renamed over the target. A process killed
// between that link and the rename, or while a named temporary file is
// written (a file system without O_TMPFILE), leaves that file behind with
// the target as it was; the next Open of the same target removes it, as it
// removes every such file of that target whose process no longer exists.
//
//   CFileReplacement replacement;
//   if (!replacement.Open(strPath)) { ...replacement.Failure()... }
//   write everything through replacement.Descriptor();
//   if (!replacement.Commit()) { ...replacement.Failure()... }
//
// The target is strPath, or the file a symbolic link at strPath points to,
// so that the link stays a link; a link to a file that does not exist yet
// creates that file. Only regular files are replaced: a directory, a named
// pipe or a device is refused. A file that the user may not write is
// refused as opening it for writing would be, although its folder may allow
// the rename. The new file gets the permissions of the regular file it
// replaces, or those of a normal new file (0666 less the umask).
//
// A target that does not exist needs no replacing: Commit links the unnamed
// file in at the target's own name, which never replaces anything, and only
// when something has appeared there meanwhile does it take the way of a
// temporary name and a rename. OpenNew is that quick way alone, for the many
// files of a run that are expected to be new (frames): no checks at all, and
// a Commit that fails when anything is at the name, for the caller to go the
// whole way with Open.
//
// Two targets cannot be replaced beside themselves: a file whose folder the
// user may not write (but the file itself, yes), and a file with several hard
// links, whose other names must see the new contents. Those are written in
// place instead: emptied at Open and written directly, so a failure part-way
// leaves them incomplete (WritesInPlace says so).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/descriptor.h"

class CFileReplacement {
public:
    // The step at which a replacement failed, in the order they are taken.
    enum class EStep {
        Naming,              // the path names no file (it ends with '/', or links loop)
        Checking,            // the target is not a regular file; nFileType says what it is
        Exists,              // the target exists and EExisting::Keep was asked for, or
                             // something is at the name of an OpenNew file at Commit
        OpeningTarget,       // the target exists but cannot be opened for writing
        Creating,            // the temporary file could not be made
        Emptying,            // writing in place: the target could not be emptied
        KeepingPermissions,  // the mode of the file replaced could not be given to it
        Flushing,            // the new contents could not be flushed to disk
        Closing,             // closing the temporary file failed
        Replacing,           // the temporary file could not be put in the target's place
    };
    struct CFailure {
        EStep step = EStep::Creating;
        int nErrno = 0;
        unsigned nFileType = 0;  // Checking: the S_IFMT bits of the target
    };
    // What Commit does when a file appears at the target meanwhile, or is
    // there at Open: replace it, or keep it and fail (Exists at Open,
    // Replacing with EEXIST at Commit).
    enum class EExisting { Replace, Keep };
    // Whether Commit first waits until the new contents are on the disk, so
    // that they outlive a crash of the system, or only until every process
    // sees them whole (enough for files that can be made again, and far
    // quicker for many small ones).
    enum class EFlush { ToDisk, None };

    CFileReplacement() = default;
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~CFileReplacement();

    // Finds the target and opens the temporary file beside it. False on
    // failure, leaving nothing behind; Failure() says at which step. An
    // object opens once.
    [[nodiscard]] bool Open(const std::string& strPath, EExisting existing = EExisting::Replace,
                            EFlush flush = EFlush::ToDisk);
    // The quick way for a file that is expected not to exist: an unnamed file
    // in the folder of strPath, which Commit links in at strPath itself.
    // strPath is taken as it is (no link is followed, nothing is checked).
    // Commit fails at Exists, leaving what is there as it was, when anything
    // is at strPath by then: a file, a link, a dangling link. False when the
    // unnamed file cannot be made, at Creating, with EOPNOTSUPP where the
    // folder's file system makes none (or the system cannot link one in).
    // unnamed: a file made ahead in that folder (OpenUnnamedFile), to be used
    // instead of making one here.
    [[nodiscard]] bool OpenNew(const std::string& strPath, EFlush flush = EFlush::ToDisk,
                               CDescriptor unnamed = CDescriptor());
    // Before Open: a named temporary file from the start, for a folder that
    // is known to make no unnamed files.
    void UseNamedTemporaryFile() { m_bNamedOnly = true; }
    // Before Open: the caller has removed the temporary files left beside
    // the target already (RemoveLeftoverTemporaryFiles of temporary_names.h,
    // once for the many files of a folder), so Open does not look for them.
    void LeftoversRemoved() { m_bLeftoversRemoved = true; }
    // The temporary file (or the target, in place), open for writing after a
    // successful Open.
    int Descriptor() const { return m_file.Get(); }
    // Whether there was a file to replace; known once Open has run, whatever
    // it gave.
    bool TargetExisted() const { return m_bTargetExisted; }
    // Whether the target is written directly, so that a failure after Open
    // leaves it incomplete rather than as it was.
    bool WritesInPlace() const { return m_bInPlace; }

    // Flushes and closes the temporary file and puts it in the target's
    // place. False on failure, with the target as it was (unless written in
    // place) and the temporary file removed; Failure() says at which step.
    // Without a successful Open it does nothing and gives false; a second
    // call gives what the first gave.
    [[nodiscard]] bool Commit();

    const std::optional<CFailure>& Failure() const { return m_failure; }

    // Tests only: false makes every later unnamed file fail (EOPNOTSUPP), as
    // on a file system without O_TMPFILE: Open uses a named temporary file,
    // OpenNew fails.
    static void UseUnnamedTemporaryFiles(bool bUse);

private:
    enum class EState { Idle, Open, Committed, Failed };

    // The steps of Open and Commit; each records its failure.
    bool ResolveTarget(const std::string& strPath);
    bool InspectTarget(EExisting existing);
    bool OpenTarget(CDescriptor& target);
    bool CreateTemporary(CDescriptor& target);
    int CreateUnnamed(CDescriptor file = CDescriptor());
    int LinkUnnamedAt(const std::string& strPath) const;
    int CreateNamed();
    std::string NextTemporaryPath() const;
    bool BeginInPlace(CDescriptor target);
    bool KeepPermissions();
    bool Flush();
    bool LinkAtTarget(bool& bLinked);
    bool LinkAndClose();
    bool LinkUnnamed();
    bool Replace();
    void SyncDirectory() const;
    bool Fail(EStep step, int nErrno, unsigned nFileType = 0);
    void RemoveTemporary();

    EState m_state = EState::Idle;
    EExisting m_existing = EExisting::Replace;
    EFlush m_flush = EFlush::ToDisk;
    bool m_bNewOnly = false;    // opened by OpenNew
    bool m_bNamedOnly = false;  // no unnamed temporary file is tried
    bool m_bLeftoversRemoved = false;
    std::string m_strTarget;     // the file that Commit replaces
    std::string m_strDirectory;  // its folder: empty, or ending with '/'
    std::string m_strBaseName;   // its name in that folder
    bool m_bTargetExisted = false;
    bool m_bTargetIsRegular = false;
    bool m_bTargetHasOtherLinks = false;
    unsigned m_nTargetMode = 0;  // the permission bits of a regular target

    bool m_bInPlace = false;
    bool m_bUnnamed = false;         // m_file is an O_TMPFILE not linked in yet
    std::string m_strTemporaryPath;  // empty when no named temporary file exists
    CDescriptor m_file;
    std::optional<CFailure> m_failure;
};

// The file that replacing strPath writes: where the symbolic links at
// strPath end, whether a file is there or not. None when they loop.
std::optional<std::string> FollowLinks(const std::string& strPath);

// An unnamed file in strDirectory ("" or ending with '/'), as the
// replacement makes its temporary files: its descriptor, or -1 with errno
// set, EOPNOTSUPP where the file system makes none.
int OpenUnnamedFile(const std::string& strDirectory);

// What a file of the S_IFMT bits nFileType is, for messages: "a directory",
// "a named pipe", "a character device", ...
std::string DescribeFileType(unsigned nFileType);

// For the message of a replacement that failed, what became of the file
// that was at the target: left as it was, or (written in place) incomplete.
// Empty when nothing was there.
std::string DescribeTargetAfterFailure(bool bTargetExisted, bool bWroteInPlace);
