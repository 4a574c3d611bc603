// File-input formulae: the value at the k-th X of a run is the k-th item of
// the formula's own file. Regular files are read with positioned reads, so
// blocks of items can be read in any order and from any thread; other files
// (a pipe, a character device), which a run reads only when told to, are
// read strictly forward as streams, so their blocks must come in order.
//
// Files are opened without waiting (a named pipe with no writer would hold
// the open for ever, with no way out) and checked before they are read: a
// directory is no input file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/data_sizes.h"
#include "model/formula.h"
#include "model/notice.h"
#include "model/project.h"

// The value of one input item of nBytes bytes at pItem: its bytes as
// unsigned base-256 digits, the first the most significant with
// bFirstMostSignificant (byte order code 0), the last otherwise. Always a
// whole number from 0 to 4294967295. The step every item of a file-input
// formula is read by.
inline std::uint32_t ReadInputBits(const unsigned char* pItem, int nBytes,
                                   bool bFirstMostSignificant) {
    std::uint32_t value = 0;
    for (int j = 0; j < nBytes; ++j) {
        value = value << 8 | pItem[bFirstMostSignificant ? j : nBytes - 1 - j];
    }
    return value;
}
inline double ReadInputValue(const unsigned char* pItem, int nBytes, bool bFirstMostSignificant) {
    return static_cast<double>(ReadInputBits(pItem, nBytes, bFirstMostSignificant));
}

// The "File Error..." box for the first input file name that the system
// cannot take (one holding a NUL byte), ending with the output file text;
// none when every name is fit.
std::optional<CNotice> CheckInputFileNames(const CProject& project, const std::string& strOutput);

// The input files of one run. While they are open each file-input formula's
// m_nInputFile holds its descriptor; closing sets it back to 0. Destroying
// the object closes what is still open, so every way out of a run closes them.
// A file is taken to keep its contents during a run.
class CInputFiles {
public:
    // With bStreams, files that are no regular files are read as streams;
    // without, they are refused. Reading a stream waits for its data (a
    // named pipe for a writer) until pCancel, if given, is set.
    explicit CInputFiles(CProject& project, bool bStreams = false,
                         const std::atomic<bool>* pCancel = nullptr)
        : m_project(project), m_bStreams(bStreams), m_pCancel(pCancel) {}
    ~CInputFiles() { CloseInputFiles(); }
    CInputFiles(const CInputFiles&) = delete;
    CInputFiles& operator=(const CInputFiles&) = delete;

    // Opens the input file of every file-input formula in list order,
    // included or not; on the first failure reports through the project's
    // error state and opens no further file. Opens nothing when the error
    // flag is already set.
    void OpenInputFiles();
    // Whether every open input file can be read at any position.
    bool CanReadAnywhere() const;
    // Whether the formula at list index nFormula has its file open.
    bool IsOpen(std::size_t nFormula) const {
        return nFormula < m_inputs.size() && m_inputs[nFormula].nFd >= 0;
    }
    // How reading items ended: the items before the first that a failed read
    // (not the end of the file) left short, and the error of that read (0
    // when none failed: every item was read, or is zeros past the end).
    struct CItemsRead {
        std::size_t nItems = 0;
        int nErrno = 0;
    };
    // The bytes of items nFirst to nFirst + n - 1 of the file of the formula
    // at list index nFormula, into bytes: what the file has, and zeros after
    // its end (also within a last partial item) and after a read that
    // failed; nothing for a data size code that names no size or a formula
    // without an open file. Safe to call from several threads at once for
    // files that can be read anywhere; another file must be read in order,
    // nFirst then being ignored.
    CItemsRead ReadItems(std::size_t nFormula, std::uint64_t nFirst, std::size_t n,
                         std::vector<unsigned char>& bytes);
    // The text of the File Error box (without the output file text) for a
    // read of the formula's input file that failed with nErrno: the formula's
    // number, the file and the system's reason.
    std::string DescribeReadFailure(std::size_t nFormula, int nErrno) const;
    // The n items at pBytes (as ReadItems gives them) as the formula's
    // values: unsigned numbers in its byte order; 0 for a data size code
    // that names no size.
    void ItemValues(std::size_t nFormula, const unsigned char* pBytes, std::size_t n,
                    double* out) const;
    // Closes every open input file and sets m_nInputFile back to 0.
    void CloseInputFiles();

private:
    struct COpenInput {
        int nFd = -1;
        bool bPositioned = false;
    };

    // Waits until the stream nFd has data or has ended; false when the run
    // was cancelled meanwhile.
    bool WaitForData(int nFd) const;
    bool IsCancelled() const {
        return m_pCancel != nullptr && m_pCancel->load(std::memory_order_relaxed);
    }

    CProject& m_project;
    const bool m_bStreams;
    const std::atomic<bool>* m_pCancel;
    std::vector<COpenInput> m_inputs;  // by list index; nFd -1 where none is open
};

// "Use Size": the question to ask for a formula, by its data size code. A
// code that names no size asks the byte-sized question: the size is then not
// divided.
CNotice BuildUseSizeQuestion(const CFormula& formula);

// "Use Size": either the number of whole items in the formula's input file,
// or the box to show when the file cannot be opened or measured (only a
// regular file has a size). A count beyond the signed 32-bit range is given
// as 2147483647.
using CUseSizeResult = std::variant<std::int32_t, CNotice>;
CUseSizeResult MeasureInputFile(const CFormula& formula);
