#include "generate/input_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "generate/encoders.h"

namespace {

// Opens an input file read-only. The descriptor is never 0: m_nInputFile 0
// means "no file open", so a file that lands on descriptor 0 (standard input
// closed) is moved to a higher one.
int OpenForReading(const std::string& strPath) {
    int nFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd == 0) {
        const int nMoved = ::fcntl(nFd, F_DUPFD_CLOEXEC, 1);
        ::close(nFd);
        nFd = nMoved;
    }
    return nFd;
}

}  // namespace

CInputReader::CInputReader(int nFd) : m_nFd(nFd), m_buffer(kBufferSize) {}

CInputReader::~CInputReader() {
    ::close(m_nFd);
}

bool CInputReader::Fill(std::size_t nSize) {
    if (m_nBegin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_nBegin, m_nEnd - m_nBegin);
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
    }
    while (m_nEnd < nSize && !m_bAtEnd) {
        const ssize_t nRead = ::read(m_nFd, m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd);
        if (nRead < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (nRead == 0) {
            m_bAtEnd = true;
        }
        m_nEnd += static_cast<std::size_t>(nRead);
    }
    return true;
}

void CInputReader::ReadItem(unsigned char* out, std::size_t nSize) {
    std::memset(out, 0, nSize);
    if (m_nEnd - m_nBegin < nSize && !Fill(nSize)) {
        return;  // a failed read takes nothing from the file
    }
    const std::size_t nTaken = std::min(nSize, m_nEnd - m_nBegin);
    std::memcpy(out, m_buffer.data() + m_nBegin, nTaken);
    m_nBegin += nTaken;
}

void CInputFiles::OpenInputFiles() {
    for (const auto& pFormula : m_project.m_formulas) {
        if (m_project.m_bError) {
            return;
        }
        if (pFormula->m_bIsFormula) {
            continue;
        }
        const int nFd = OpenForReading(pFormula->m_strExpression);
        if (nFd < 0) {
            // The number is shown signed, as the rename caption shows it.
            m_project.ReportError("Cannot open input file for formula " +
                                  std::to_string(static_cast<std::int32_t>(pFormula->m_nId)) +
                                  ":\n" + pFormula->m_strExpression);
            return;
        }
        m_readers[nFd] = std::make_unique<CInputReader>(nFd);
        pFormula->m_nInputFile = nFd;
    }
}

double CInputFiles::ReadInputValue(CFormula& formula) {
    const int nSize = DataSizeBytes(formula.m_nDataSize);
    const auto it = m_readers.find(formula.m_nInputFile);
    if (nSize == 0 || formula.m_nInputFile == 0 || it == m_readers.end()) {
        return 0.0;
    }
    unsigned char bytes[4];
    it->second->ReadItem(bytes, static_cast<std::size_t>(nSize));
    std::uint32_t value = 0;
    for (int i = 0; i < nSize; ++i) {
        const int nByte =
            formula.m_nByteOrder == kByteOrderMostSignificantFirst ? i : nSize - 1 - i;
        value = value << 8 | bytes[nByte];
    }
    return static_cast<double>(value);
}

void CInputFiles::CloseInputFiles() {
    for (const auto& pFormula : m_project.m_formulas) {
        if (pFormula->m_nInputFile == 0) {
            continue;
        }
        if (m_readers.erase(pFormula->m_nInputFile) == 0) {
            ::close(pFormula->m_nInputFile);  // opened elsewhere; closed all the same
        }
        pFormula->m_nInputFile = 0;
    }
    m_readers.clear();
}

CNotice BuildUseSizeQuestion(const CFormula& formula) {
    std::string strText =
        "Are you sure you want to change the X range values to reflect the size of this file?";
    if (formula.m_nDataSize == kDataSizeWord) {
        strText += "\nNote: The file size will be divided by 2 since you are reading in words.";
    } else if (formula.m_nDataSize == kDataSizeDoubleWord) {
        strText +=
            "\nNote: The file size will be divided by 4 since you are reading in double-words.";
    }
    return {CNotice::Kind::Question, "Are you sure?", std::move(strText)};
}

CUseSizeResult MeasureInputFile(const CFormula& formula) {
    const int nFd = OpenForReading(formula.m_strExpression);
    const off_t nSize = nFd < 0 ? -1 : ::lseek(nFd, 0, SEEK_END);
    if (nFd >= 0) {
        ::close(nFd);
    }
    if (nSize < 0) {
        return MakeWarning("File Error...", "Cant open input file:\n" + formula.m_strExpression);
    }
    const int nItemSize = DataSizeBytes(formula.m_nDataSize);
    const std::int64_t nItems = static_cast<std::int64_t>(nSize) / (nItemSize == 0 ? 1 : nItemSize);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(nItems > kMax ? kMax : nItems);
}
