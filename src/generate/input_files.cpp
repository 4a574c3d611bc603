#include "generate/input_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include <array>
#include <utility>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "format/output_target.h"

namespace {

// Opens an input file read-only and tells what it is. The open does not wait
// (a named pipe without a writer would hold it for ever); reading then waits
// as usual. The descriptor is never 0: m_nInputFile 0 means "no file open",
// so a file that lands on descriptor 0 (standard input closed) is moved to a
// higher one. -1 with errno set when it cannot be opened.
int OpenForReading(const std::string& strPath, struct stat& st) {
    int nFd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd == 0) {
        const int nMoved = ::fcntl(nFd, F_DUPFD_CLOEXEC, 1);
        ::close(nFd);
        nFd = nMoved;
    }
    if (nFd < 0) {
        return -1;
    }
    if (::fstat(nFd, &st) != 0 || !ClearNonBlocking(nFd)) {
        const int nErrno = errno;
        ::close(nFd);
        errno = nErrno;
        return -1;
    }
    return nFd;
}

// Files whose items can be read at any position.
bool CanReadAtAnyPosition(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

// Why a file that opened is no input of the run; empty when it is one.
std::string RefusalOf(const struct stat& st, bool bStreams) {
    if (S_ISDIR(st.st_mode)) {
        return "It is a directory.";
    }
    if (!CanReadAtAnyPosition(st) && !bStreams) {
        return "It is " + DescribeFileType(st.st_mode & S_IFMT) +
               ", which can be read only once, as its data comes: serivox-gen reads such a "
               "file, the window only regular files.";
    }
    return {};
}

// The items of one size and byte order at pBytes as their values, each by
// ReadInputValue with both known, so that the loop is a few loads per item.
// An item shorter than 4 bytes is a signed 32-bit number as well, which
// converts to a double in vector instructions.
template <int nSize, bool bFirstMostSignificant>
void CombineItems(const unsigned char* pBytes, std::size_t n, double* out) {
    for (std::size_t i = 0; i < n; ++i, pBytes += nSize) {
        if constexpr (nSize < 4) {
            out[i] = static_cast<double>(
                static_cast<std::int32_t>(ReadInputBits(pBytes, nSize, bFirstMostSignificant)));
        } else {
            out[i] = ReadInputValue(pBytes, nSize, bFirstMostSignificant);
        }
    }
}

using CCombine = void (*)(const unsigned char*, std::size_t, double*);

template <std::size_t... nSizes>
constexpr auto MakeCombines(std::index_sequence<nSizes...>) {
    using CPair = std::array<CCombine, 2>;
    return std::array<CPair, sizeof...(nSizes)>{
        CPair{&CombineItems<kDataSizes[nSizes].nBytes, kByteOrders[0].bMostSignificantFirst>,
              &CombineItems<kDataSizes[nSizes].nBytes, kByteOrders[1].bMostSignificantFirst>}...};
}

// By the row of kDataSizes and the row of kByteOrders.
constexpr auto kCombines = MakeCombines(std::make_index_sequence<std::size(kDataSizes)>());

}  // namespace

void CInputFiles::OpenInputFiles() {
    m_inputs.assign(m_project.m_formulas.size(), COpenInput{});
    for (std::size_t k = 0; k < m_project.m_formulas.size(); ++k) {
        CFormula& formula = *m_project.m_formulas[k];
        if (m_project.m_bError) {
            return;
        }
        if (formula.m_bIsFormula) {
            continue;
        }
        struct stat st {};
        const int nFd = OpenForReading(formula.m_strExpression, st);
        const std::string strRefusal = nFd < 0 ? std::string() : RefusalOf(st, m_bStreams);
        if (nFd < 0 || !strRefusal.empty()) {
            if (nFd >= 0) {
                ::close(nFd);
            }
            // The number is shown signed, as the rename caption shows it.
            m_project.ReportError("Cannot open input file for formula " +
                                  std::to_string(static_cast<std::int32_t>(formula.m_nId)) + ":\n" +
                                  formula.m_strExpression +
                                  (strRefusal.empty() ? "" : "\n" + strRefusal));
            return;
        }
        m_inputs[k].nFd = nFd;
        m_inputs[k].bPositioned = CanReadAtAnyPosition(st);
        formula.m_nInputFile = nFd;
    }
}

bool CInputFiles::CanReadAnywhere() const {
    for (const COpenInput& input : m_inputs) {
        if (input.nFd >= 0 && !input.bPositioned) {
            return false;
        }
    }
    return true;
}

CInputFiles::CItemsRead CInputFiles::ReadItems(std::size_t nFormula, std::uint64_t nFirst,
                                               std::size_t n, std::vector<unsigned char>& bytes) {
    const CFormula& formula = *m_project.m_formulas[nFormula];
    const auto nSize = static_cast<std::size_t>(DataSizeBytes(formula.m_nDataSize));
    const std::size_t nBytes = IsOpen(nFormula) ? n * nSize : 0;
    bytes.resize(nBytes);
    if (nBytes == 0) {
        return {n, 0};
    }
    const COpenInput& input = m_inputs[nFormula];
    unsigned char* const pBytes = bytes.data();
    std::size_t nGot = 0;
    int nErrno = 0;
    while (nGot < nBytes) {
        if (!input.bPositioned && !WaitForData(input.nFd)) {
            break;  // cancelled
        }
        const ssize_t nRead = input.bPositioned ? ::pread(input.nFd, pBytes + nGot, nBytes - nGot,
                                                          static_cast<off_t>(nFirst * nSize + nGot))
                                                : ::read(input.nFd, pBytes + nGot, nBytes - nGot);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead < 0) {
            nErrno = errno;  // a read that failed ends the run
            break;
        }
        if (nRead == 0) {
            break;  // the end of the file: zeros from here
        }
        nGot += static_cast<std::size_t>(nRead);
    }
    std::memset(pBytes + nGot, 0, nBytes - nGot);
    return {nErrno == 0 ? n : nGot / nSize, nErrno};
}

std::string CInputFiles::DescribeReadFailure(std::size_t nFormula, int nErrno) const {
    const CFormula& formula = *m_project.m_formulas[nFormula];
    // The number is shown signed, as the open failure shows it.
    return "Error reading input file for formula " +
           std::to_string(static_cast<std::int32_t>(formula.m_nId)) + " (err " +
           std::to_string(nErrno) + "):\n" + formula.m_strExpression + "\n" +
           std::generic_category().message(nErrno);
}

// A stream's read would end at once while its pipe has no writer yet, so
// the wait is a poll, which lasts until data comes or a writer has come and
// gone. It looks at the cancel flag between short waits, so that nothing
// holds a cancelled run.
bool CInputFiles::WaitForData(int nFd) const {
    constexpr int kWaitMs = 100;
    while (!IsCancelled()) {
        pollfd wait{nFd, POLLIN, 0};
        const int nReady = ::poll(&wait, 1, kWaitMs);
        if (nReady > 0 || (nReady < 0 && errno != EINTR)) {
            return true;  // data, the end, or a failure that the read will tell
        }
    }
    return false;
}

void CInputFiles::ItemValues(std::size_t nFormula, const unsigned char* pBytes, std::size_t n,
                             double* out) const {
    const CFormula& formula = *m_project.m_formulas[nFormula];
    const CDataSize* pSize = FindDataSize(formula.m_nDataSize);
    if (!IsOpen(nFormula) || pSize == nullptr) {
        std::fill(out, out + n, 0.0);
        return;
    }
    const CByteOrder& order = ByteOrderOf(formula.m_nByteOrder);
    kCombines[static_cast<std::size_t>(pSize - kDataSizes)]
             [static_cast<std::size_t>(&order - kByteOrders)](pBytes, n, out);
}

void CInputFiles::CloseInputFiles() {
    for (const auto& pFormula : m_project.m_formulas) {
        if (pFormula->m_nInputFile != 0) {
            ::close(pFormula->m_nInputFile);
            pFormula->m_nInputFile = 0;
        }
    }
    m_inputs.clear();
}

CNotice BuildUseSizeQuestion(const CFormula& formula) {
    std::string strText =
        "Are you sure you want to change the X range values to reflect the size of this file?";
    const CDataSize* pSize = FindDataSize(formula.m_nDataSize);
    if (pSize != nullptr && pSize->nBytes > 1) {
        strText += "\nNote: The file size will be divided by " + std::to_string(pSize->nBytes) +
                   " since you are reading in " + std::string(pSize->items) + ".";
    }
    return {CNotice::Kind::Question, "Are you sure?", std::move(strText)};
}

std::optional<CNotice> CheckInputFileNames(const CProject& project, const std::string& strOutput) {
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula && pFormula->m_strExpression.find('\0') != std::string::npos) {
            return MakeWarning(kFileErrorCaption,
                               "The input file name of formula " + std::to_string(pFormula->m_nId) +
                                   " holds a NUL byte, which no file name can hold:\n" +
                                   ShowNulBytes(pFormula->m_strExpression) + "\n" +
                                   ShowNulBytes(strOutput));
        }
    }
    return std::nullopt;
}

CUseSizeResult MeasureInputFile(const CFormula& formula) {
    struct stat st {};
    const int nFd = OpenForReading(formula.m_strExpression, st);
    if (nFd < 0) {
        return MakeWarning(kFileErrorCaption, "Cant open input file:\n" + formula.m_strExpression);
    }
    ::close(nFd);
    if (!S_ISREG(st.st_mode)) {
        return MakeWarning(kFileErrorCaption, "Cant open input file:\n" + formula.m_strExpression +
                                                  "\n\nIt is " +
                                                  DescribeFileType(st.st_mode & S_IFMT) +
                                                  ", not a regular file: it has no size to use.");
    }
    const off_t nSize = st.st_size;
    const int nItemSize = DataSizeBytes(formula.m_nDataSize);
    const std::int64_t nItems = static_cast<std::int64_t>(nSize) / (nItemSize == 0 ? 1 : nItemSize);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(nItems > kMax ? kMax : nItems);
}
