// Safe file replacement: new contents go to a temporary file beside the
// target, and only Commit puts them in the target's place, after they are
// flushed to disk. Until then the target stays exactly as it was; on every
// way out other than a successful Commit (a failure, an early return, an
// exception) the temporary file is removed.
//
//   CFileReplacement replacement;
//   if (!replacement.Open(strPath)) { ...replacement.Failure()... }
//   write everything through replacement.Descriptor();
//   if (!replacement.Commit()) { ...replacement.Failure()... }
//
// The target is strPath, or the file a symbolic link at strPath points to,
// so that the link stays a link. The new file gets the permissions of the
// regular file it replaces, or those of a normal new file (0666 less the
// umask).
#pragma once

#include <optional>
#include <string>

#include "archive/descriptor.h"

class CFileReplacement {
public:
    // The step at which a replacement failed, in the order they are taken.
    enum class EStep {
        Naming,              // the path names no file (it ends with '/')
        Creating,            // the temporary file could not be made
        KeepingPermissions,  // the mode of the file replaced could not be given to it
        Flushing,            // the new contents could not be flushed to disk
        Closing,             // closing the temporary file failed
        Replacing,           // the temporary file could not be renamed over the target
    };
    struct CFailure {
        EStep step = EStep::Creating;
        int nErrno = 0;
    };

    CFileReplacement() = default;
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~CFileReplacement();

    // Finds the target and opens the temporary file beside it. False on
    // failure, leaving nothing behind; Failure() says at which step. An
    // object opens once.
    [[nodiscard]] bool Open(const std::string& strPath);
    // The temporary file, open for writing after a successful Open.
    int Descriptor() const { return m_file.Get(); }
    // Whether there was a file to replace; known once Open has run, whatever
    // it gave.
    bool TargetExisted() const { return m_bTargetExisted; }

    // Flushes and closes the temporary file and renames it over the target.
    // False on failure, with the target as it was and the temporary file
    // removed; Failure() says at which step. Without a successful Open it
    // does nothing and gives false; a second call gives what the first gave.
    [[nodiscard]] bool Commit();

    const std::optional<CFailure>& Failure() const { return m_failure; }

private:
    enum class EState { Idle, Open, Committed, Failed };

    // The steps of Open and Commit; each records its failure.
    void ResolveTarget(const std::string& strPath);
    bool CreateTemporary();
    bool KeepPermissions();
    bool FlushAndClose();
    bool Replace();
    void SyncDirectory() const;
    bool Fail(EStep step, int nErrno);
    void RemoveTemporary();

    EState m_state = EState::Idle;
    std::string m_strTarget;     // the file that Commit replaces
    std::string m_strDirectory;  // its folder: empty, or ending with '/'
    std::string m_strBaseName;   // its name in that folder
    bool m_bTargetExisted = false;
    bool m_bTargetIsRegular = false;
    unsigned m_nTargetMode = 0;  // the permission bits of a regular target

    std::string m_strTemporaryPath;  // empty when no temporary file exists
    CDescriptor m_file;
    std::optional<CFailure> m_failure;
};
