// Where a format's output goes: its one file, or one file per frame. Every
// format opens, writes and finishes its output only through this class.
//
// New contents go to a temporary file beside the target that takes the
// target's place only when the run ends with something to keep (a complete
// run): an interrupted run, a calculation error, a failed write or a file
// that cannot be opened leave the target exactly as it was, or absent, and
// nothing else behind (the safe replacement of Save). With
// Overwrite off the rule holds to the end: a file that appears at the target
// during the run is not replaced either. Two targets are written directly
// instead: a file whose folder takes no new file (or with other hard links),
// in place, and a target that is no regular file (a device, a pipe).
//
// Whether the output can be opened is decided before anything is written,
// from the conditions under which creating it, or truncating it, would fail,
// so the messages and their error numbers are those of opening it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "archive/unnamed_file_supply.h"
#include "model/notice.h"

// How an attempt to open an output file ended.
enum class EOpenStatus {
    Opened,        // created, or truncated with Overwrite on
    Exists,        // the file exists and Overwrite is off; it is untouched
    OpenFailed,    // creating failed for another reason (nErrno)
    ReopenFailed,  // it exists, Overwrite is on, and truncating failed
};
struct COpenResult {
    EOpenStatus status = EOpenStatus::Opened;
    int nErrno = 0;
};

// The text for an open attempt that failed: one of the three messages of a
// data file that cannot be created, with the error number where it has one.
// Empty for a file that was opened.
std::string DescribeOpenFailure(const COpenResult& result);

// The text for a file whose bytes could not all be written: the error number,
// the file name and the system's reason.
std::string DescribeWriteFailure(const std::string& strPath, int nErrno);

// The "File Error..." box for an output file name that the system cannot
// take (a NUL byte ends a name for the system, so it would open another
// file than the one it names); none when the name is fit.
std::optional<CNotice> CheckOutputFileName(const std::string& strPath);
// strName with each NUL byte written as \0, so that a box shows where.
std::string ShowNulBytes(std::string_view strName);

class COutputTarget {
public:
    // Writes to the open descriptor nFd (standard output) instead of a file,
    // which stays open: there is nothing to check, to put in place or to
    // throw away, and the bytes go out as they are written. strShown names
    // it in a failure's report. Before Check.
    void UseDescriptor(int nFd, std::string strShown);
    // One file, step 1: whether strPath can be written as bOverwrite
    // asks; nothing is written. Empty when it can, otherwise the text of the
    // failure (without the file name).
    std::string Check(const std::string& strPath, bool bOverwrite);
    // Step 2, once the input files are open: begins the new contents. Empty
    // on success, otherwise the text of the failure.
    std::string Open();
    // After Open: sets aside room for the nBytes that a complete run writes
    // into the new file, so that the file system places them at once, in one
    // piece where it can, rather than a few megabytes at a time as they are
    // flushed. A file of many pieces costs a request to the disk for each
    // when it is replaced or removed; one reserved whole costs one. Only the
    // file the replacement writes (its temporary file, or the target written
    // in place) is reserved, and only from kReserveFrom bytes: small files
    // gain nothing, and a descriptor or a target that is no regular file is
    // not ours to lay out. The file's size stays that
    // of the bytes written; room left unused at the end is given back when
    // the file is put in place. A reservation the system refuses changes
    // nothing.
    void Reserve(std::uint64_t nBytes);
    static constexpr std::uint64_t kReserveFrom = std::uint64_t{1} << 20;
    bool HasFailed() const { return m_nErrno != 0; }
    // Counts as a write that failed with nErrno (unless one failed before):
    // every later byte is dropped, and Commit reports it.
    void FailWrite(int nErrno) {
        if (m_nErrno == 0) {
            m_nErrno = nErrno;
        }
    }
    // Puts what was written in the target's place: empty on success,
    // otherwise the text of the failure with the file name (the target then
    // stays as it was, unless it is written in place). Nothing to do when
    // nothing was opened.
    std::string Commit();
    // Throws what was written away: the target stays as it was.
    void Abandon();
    // Whether the target itself is being written, so that what became of it
    // after a failure is not what was there before: an in-place file is now
    // incomplete, and so is a given descriptor that some bytes went out to.
    bool WritesInPlace() const { return m_bInPlace; }

    struct CFrameResult {
        COpenResult opened;
        std::string strWriteFailure;  // the frame was opened, but its bytes did not all go out
        std::string strRefusal;       // the frame is a file the run reads: nothing was opened
    };
    // Frames: creates the frame file strName (as Check and Open create the
    // output file) and writes bytes into it as a whole: it is there complete
    // or not at all. Where nothing is at strName, the frame is simply linked
    // in there. Where something is, the file is checked first: refusal gives
    // the text of a refusal when it is a file the run reads, which is then
    // not opened. One object writes the frames of one run: what it learns of
    // their folder at the first frame holds for the others.
    CFrameResult WriteFrame(const std::string& strName, std::string_view bytes, bool bOverwrite,
                            const std::function<std::string()>& refusal);
    // Whether the files of many frames may be made ahead on a thread of
    // their own (CUnnamedFileSupply); otherwise each frame makes its own.
    void AllowFileSupply(bool bAllowed) { m_bSupplyAllowed = bAllowed; }
    // Whether a frame's bytes handed over now would be made ahead: the
    // frames are many and new, and those ahead have run low (then it takes
    // frames until they are many again, so that the supply's thread is woken
    // once for many files).
    bool WantsFrameAhead();
    // The bytes of the frame that the WriteFrame after the ones handed over
    // so far will write, to make its file ahead. Handed over in the order
    // of the frames; a frame that goes another way drops those ahead.
    void FrameAhead(std::string_view bytes);

private:
    // How committing ended: a file that appeared meanwhile (Overwrite off)
    // in opened, or the failure to write it.
    struct CCommitResult {
        COpenResult opened;
        std::string strWriteFailure;
    };

    // What the frames of a run learn of their folder, for the frames after.
    struct CFrameFolder {
        std::string strPath;                          // the folder part of the frame names
        bool bUnnamed = true;                         // it takes unnamed files
        bool bNameTaken = false;                      // something was at the last frame's name
        bool bWritable = false;                       // new files may be made there
        unsigned nMadeNew = 0;                        // frames made the quick way
        std::unique_ptr<CUnnamedFileSupply> pSupply;  // once they are many, when allowed
        bool bFillingAhead = true;                    // taking frames ahead
    };

    bool CreateNewFrame(const std::string& strName, std::string_view bytes);
    friend void WriteText(COutputTarget& target, std::string_view text);
    void Write(std::string_view bytes);
    CFrameResult ReplaceFrame(const std::string& strName, std::string_view bytes, bool bOverwrite,
                              const std::function<std::string()>& refusal);
    CFrameResult CheckFrameInto(COutputTarget& frame, const std::string& strName, bool bOverwrite,
                                const std::function<std::string()>& refusal);
    COpenResult CheckTarget(const std::string& strPath, bool bOverwrite);
    COpenResult OpenTarget();
    COpenResult DescribeReplacementFailure() const;
    CCommitResult CommitTarget();
    // The text that ends a write failure's report: what became of the file.
    std::string DescribeTargetAfterFailure() const;
    // Gives back the room reserved beyond the bytes written.
    void TrimReserved();

    std::string m_strPath;
    bool m_bOverwrite = false;
    bool m_bTargetThere = false;  // something is at the path (a dangling link included)
    // A target that is no regular file, opened by Check and written directly.
    CDescriptor m_direct;
    bool m_bDirect = false;
    int m_nGivenFd = -1;  // UseDescriptor's, not ours to close
    std::optional<CFileReplacement> m_replacement;
    int m_nFd = -1;  // where the bytes go once open
    bool m_bInPlace = false;
    int m_nErrno = 0;               // the first failed write
    std::uint64_t m_nWritten = 0;   // the bytes of the new contents so far
    std::uint64_t m_nReserved = 0;  // the room set aside for them (Reserve)
    CFrameFolder m_frames;
    bool m_bSupplyAllowed = true;
    // A frame's own object: its run's knowledge of the folder.
    CFrameFolder* m_pFolder = nullptr;
};

// Writes the bytes of text to the target's new contents: every byte a format
// writes into its one file goes through here. A failed write is remembered
// (HasFailed) and every later byte dropped.
void WriteText(COutputTarget& target, std::string_view text);
