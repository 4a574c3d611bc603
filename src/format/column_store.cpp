/*
 * Buffers the written values of a run in one segment of fixed size and moves each full segment to
 * a nameless temporary file. The constructor fixes the segment's length, on which both the fill
 * position in memory and the offsets in the file depend. Append converts and stores values and
 * spills as soon as the segment is full; ForEachPiece then reads one column back, first from the
 * file's segments and then from what is still in memory. An error number in m_nErrno stops all
 * further appending.
 */
#include "format/column_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

constexpr mode_t kPrivateMode = 0600;

// An unnamed file in strFolder ("" or ending with '/') that can be written
// and read back; -1 with errno set when the folder makes none.
int OpenUnnamedReadWrite(const std::string& strFolder) {
    // An empty path would make open fail, so the current folder is named as ".".
    return ::open(strFolder.empty() ? "." : strFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                  kPrivateMode);
}

// The temporary folder, ending with '/'.
std::string TemporaryFolder() {
    // An empty TMPDIR counts as unset, and a missing final slash is added: "/var/tmp" gives
    // "/var/tmp/".
    const char* pszDir = std::getenv("TMPDIR");
    std::string strDir = pszDir != nullptr && *pszDir != '\0' ? pszDir : "/tmp";
    return strDir.ends_with('/') ? strDir : strDir + "/";
}

// A file of the temporary folder that has no name from its first moment on
// where the folder allows it, and otherwise from right after it is made.
int OpenTemporaryReadWrite() {
    const std::string strFolder = TemporaryFolder();
    const int nFd = OpenUnnamedReadWrite(strFolder);
    if (nFd >= 0) {
        return nFd;
    }
    // mkostemp replaces the six X in place, so the pattern must be a writable string; afterwards
    // it holds the name that unlink needs. The open descriptor keeps the data reachable once the
    // name is gone.
    std::string strPattern = strFolder + ".serivox-values-XXXXXX";
    const int nNamed = ::mkostemp(strPattern.data(), O_CLOEXEC);
    if (nNamed >= 0) {
        ::unlink(strPattern.c_str());
    }
    return nNamed;
}

}  // namespace

CColumnStore::CColumnStore(const CProject& project, std::vector<std::size_t> formulae,
                           CValueRule overrides, std::string strFolder, std::uint64_t nExpected,
                           std::size_t nBudget)
    : m_formulae(std::move(formulae)), m_strFolder(std::move(strFolder)) {
    // The parameter has been moved from by now, so the loop reads the member.
    for (const std::size_t f : m_formulae) {
        m_views.push_back(overrides.ViewOf(*project.m_formulas[f]));
    }
    // Counting at least one column keeps the division below from dividing by zero when no formula
    // is included.
    const std::size_t nColumns = std::max<std::size_t>(m_formulae.size(), 1);
    // With two columns and a budget of 8 MiB, S is at most 8388608 / (8 * 2) = 524288; an
    // nExpected of 1000 lowers it to 1000. If more X come than expected, only more segments are
    // spilled.
    m_nSegmentX = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        nExpected, 1, std::max<std::size_t>(nBudget / (sizeof(std::int64_t) * nColumns), 1)));
    m_segment.resize(m_nSegmentX * m_formulae.size());
    // The extremes start reversed, so that the first value replaces both.
    m_mins.assign(m_formulae.size(), std::numeric_limits<std::int64_t>::max());
    m_maxes.assign(m_formulae.size(), std::numeric_limits<std::int64_t>::min());
}

bool CColumnStore::Append(const CCommittedX& committed) {
    for (std::size_t i = committed.nBegin; i < committed.nEnd && m_nErrno == 0;) {
        // A full segment is spilled before the loop goes round again, so there is room for at
        // least one X here and the loop always advances.
        const std::size_t n = std::min(committed.nEnd - i, m_nSegmentX - m_nInSegment);
        for (std::size_t c = 0; c < m_formulae.size(); ++c) {
            // The source is found by the formula's index in the project's list, the target by its
            // column number; the two differ once a formula is left out.
            const double* pValues = committed.pValues + m_formulae[c] * committed.nStride + i;
            std::int64_t* pOut = m_segment.data() + c * m_nSegmentX + m_nInSegment;
            std::int64_t nMin = m_mins[c];
            std::int64_t nMax = m_maxes[c];
            const CSizeView& view = m_views[c];
            for (std::size_t j = 0; j < n; ++j) {
                pOut[j] = view.Written(pValues[j]);
                nMin = std::min(nMin, pOut[j]);
                nMax = std::max(nMax, pOut[j]);
            }
            m_mins[c] = nMin;
            m_maxes[c] = nMax;
        }
        m_nInSegment += n;
        m_nCount += n;
        i += n;
        if (m_nInSegment == m_nSegmentX && !Spill()) {
            return false;
        }
    }
    return m_nErrno == 0;
}

bool CColumnStore::OpenSpill() {
    int nFd = OpenUnnamedReadWrite(m_strFolder);
    if (nFd < 0) {
        nFd = OpenTemporaryReadWrite();
    }
    // errno here is that of the last attempt, in the temporary folder.
    if (nFd < 0) {
        m_nErrno = errno;
        return false;
    }
    m_spill = CDescriptor(nFd);
    return true;
}

bool CColumnStore::Spill() {
    if (!m_spill.IsOpen() && !OpenSpill()) {
        return false;
    }
    // Writes the whole buffer whatever m_nInSegment says, so it may be called only with a full
    // segment. Equal segment sizes are what let ForEachPiece compute its offsets.
    const CWriteAllResult written = WriteAllToDescriptor(m_spill.Get(), m_segment.data(),
                                                         m_segment.size() * sizeof(std::int64_t));
    if (!written.Succeeded()) {
        m_nErrno = written.nErrno;
        return false;
    }
    ++m_nSpilled;
    m_nInSegment = 0;
    return true;
}

bool CColumnStore::ForEachPiece(std::size_t c,
                                const std::function<void(const std::int64_t*, std::size_t)>& each) {
    // One buffer serves every spilled segment, so the pointer given to each holds its values only
    // during that call.
    std::vector<std::int64_t> piece(m_nSpilled > 0 ? m_nSegmentX : 0);
    const std::size_t nPieceBytes = piece.size() * sizeof(std::int64_t);
    for (std::uint64_t s = 0; s < m_nSpilled; ++s) {
        // With 3 columns and S = 4 a piece has 32 bytes, and column 1 of segment 2 starts at (2 *
        // 3 + 1) * 32 = 224. pread leaves the file position alone, so columns can be read in any
        // order.
        const auto nOffset = static_cast<off_t>((s * m_formulae.size() + c) * nPieceBytes);
        std::size_t nRead = 0;
        while (nRead < nPieceBytes) {
            const ssize_t n = ::pread(m_spill.Get(), reinterpret_cast<char*>(piece.data()) + nRead,
                                      nPieceBytes - nRead, nOffset + static_cast<off_t>(nRead));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Reaching the end of the file early sets no errno, so it is reported as EIO.
            if (n <= 0) {
                m_nErrno = n < 0 ? errno : EIO;
                return false;
            }
            nRead += static_cast<std::size_t>(n);
        }
        each(piece.data(), piece.size());
    }
    // The last, partly filled segment never went to the file; its columns still start S values
    // apart.
    if (m_nInSegment > 0) {
        each(m_segment.data() + c * m_nSegmentX, m_nInSegment);
    }
    return true;
}
