/*
 * Encodes the values of a run as raw bytes, assembly text or POV-Ray frames, and writes the rows
 * of the values table. The constructor turns the included formulae into pieces in list order; the
 * encoder's Append methods walk these and fetch values by list index, not by piece number. The
 * bulk writers grow the string to an upper bound, store through a pointer and, for text, cut it
 * back to what was used. The strides and maxima worked out beforehand must therefore cover every
 * byte stored.
 */
#include "generate/block_encoder.h"

#include <array>
#include <charconv>
#include <cstring>

#include "generate/encoders.h"
#include "model/text.h"

namespace {

// The two upper-case hexadecimal digits of every byte.
constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs[static_cast<std::size_t>(i)] = {kHex[i >> 4], kHex[i & 15]};
    }
    return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kHexPairs = MakeHexPairs();

// Writes the assembly literal of bits with nBytes bytes at p, as
// FormatAsmLiteral gives it, and returns the end: a "0" goes in front when the
// first digit is A to F, so the digits go one place on then.
char* WriteLiteral(char* p, std::uint32_t bits, int nBytes) {
    // The top digit decides on the extra zero: with one byte, 0x7F gives 7Fh and 0xFF gives 0FFh.
    // nBytes must be at least 1, or the shift would be negative; the constructor keeps sizes
    // without bytes out of the assembly pieces.
    const int nTop = static_cast<int>((bits >> (8 * nBytes - 4)) & 15);
    const int nLead = nTop > 9 ? 1 : 0;
    // Stored in either case; without a leading zero, the first digit overwrites it.
    p[0] = '0';
    char* q = p + nLead;
    for (int b = nBytes - 1; b >= 0; --b) {
        const auto& pair = kHexPairs[(bits >> (8 * b)) & 0xFF];
        q[0] = pair[0];
        q[1] = pair[1];
        q += 2;
    }
    *q++ = 'h';
    return q;
}

}  // namespace

CBlockEncoder::CBlockEncoder(const CProject& project, const CProjectSettings& settings)
    : m_nFormat(settings.m_nFormat), m_strOutputFile(settings.m_strOutputFile) {
    int nRowSize = -1;  // no row yet in this X
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const CFormula& formula = *formulas[k];
        if (!formula.m_bIncluded) {
            continue;
        }
        CPiece piece;
        piece.nFormula = k;
        piece.nBytes = DataSizeBytes(formula.m_nDataSize);
        piece.bMostSignificantFirst = formula.m_nByteOrder == kByteOrderMostSignificantFirst;
        // Tested before the size, so a formula whose size code names no size still gets its line
        // in a frame.
        if (m_nFormat == kFormatPov) {
            piece.povPieces = formula.SplitPovString();
        } else if (piece.nBytes == 0) {
            continue;  // a size code without a size writes nothing
        } else if (formula.m_nDataSize == nRowSize) {
            // A row goes on while the size stays the same: byte, byte, word gives one row of two
            // literals and one row of a single literal. A formula skipped above does not break the
            // row.
            piece.strPrefix = ", ";
        } else {
            piece.strPrefix = "\n\t" + std::string(AsmDirective(formula.m_nDataSize)) + "\t";
            nRowSize = formula.m_nDataSize;
        }
        m_nRawStride += static_cast<std::size_t>(piece.nBytes);
        // The last 2 stands for the possible leading zero and the h: a word that continues a row
        // takes at most 8 characters, as in ", 0FFFFh". Any change to WriteLiteral's output must
        // be matched here, since this sum sizes the buffers it writes into.
        m_nAsmMaxX += piece.strPrefix.size() + 2 * static_cast<std::size_t>(piece.nBytes) + 2;
        m_pieces.push_back(std::move(piece));
    }
    m_nAsmMaxX += 1;  // the line feed of format 2
}

std::size_t CBlockEncoder::EstimateBytesPerX() const {
    switch (m_nFormat) {
        case kFormatRaw:
            return m_nRawStride;
        case kFormatAsm:
        case kFormatAsmLf:
            return m_nAsmMaxX;
        case kFormatPov: {
            // A rough figure is enough, because AppendFrame lets its strings grow by themselves
            // and does not rely on it.
            std::size_t nBytes = 2 * m_strOutputFile.size() + 300;
            for (const CPiece& piece : m_pieces) {
                for (const std::string& text : piece.povPieces) {
                    nBytes += text.size() + 12;
                }
            }
            return nBytes;
        }
        default:
            return 0;
    }
}

std::size_t CBlockEncoder::PiecesUpTo(std::size_t nLast) const {
    std::size_t n = 0;
    // Pieces are in rising list order, so the first one beyond nLast ends the count. nLast need
    // not have a piece itself: with pieces for formulae 0, 2 and 5, an nLast of 3 gives 2.
    while (n < m_pieces.size() && m_pieces[n].nFormula <= nLast) {
        ++n;
    }
    return n;
}

void CBlockEncoder::AppendX(const double* const* values, std::size_t n, std::string& out) const {
    if (m_nFormat == kFormatRaw) {
        AppendRaw(values, n, out);
        return;
    }
    if (m_nFormat != kFormatAsm && m_nFormat != kFormatAsmLf) {
        return;
    }
    const std::size_t nOld = out.size();
    out.resize(nOld + n * m_nAsmMaxX);
    // Taken after the resize, which may move the buffer.
    char* p = out.data() + nOld;
    for (std::size_t i = 0; i < n; ++i) {
        AppendAsmX(values, i, m_pieces.size(), p);
        if (m_nFormat == kFormatAsmLf) {
            *p++ = '\n';
        }
    }
    // Literals without a leading zero leave part of the room unused; the X are packed without
    // gaps, so the excess is all at the end.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

namespace {

// The low nBytes bytes of each value's integer, at p, p + nStride, ...
template <int nBytes, bool bMostSignificantFirst>
void StoreColumn(const double* v, std::size_t n, unsigned char* p, std::size_t nStride) {
    // With two bytes, 258.0 (0x0102) is stored as 01 02 when the most significant byte comes
    // first, and as 02 01 otherwise.
    for (std::size_t i = 0; i < n; ++i, p += nStride) {
        const std::uint32_t bits = ValueToLowBits(v[i]);
        for (int b = 0; b < nBytes; ++b) {
            p[b] = static_cast<unsigned char>(bits >>
                                              (8 * (bMostSignificantFirst ? nBytes - 1 - b : b)));
        }
    }
}

}  // namespace

// Each formula's bytes go to the same place of every X: one loop per formula
// over the lanes.
void CBlockEncoder::AppendRaw(const double* const* values, std::size_t n, std::string& out) const {
    const std::size_t nOld = out.size();
    out.resize(nOld + n * m_nRawStride);
    auto* const pBase = reinterpret_cast<unsigned char*>(out.data() + nOld);
    std::size_t nOffset = 0;
    for (const CPiece& piece : m_pieces) {
        const double* v = values[piece.nFormula];
        unsigned char* p = pBase + nOffset;
        const std::size_t nStride = m_nRawStride;
        // Size and byte order in one number: twice the bytes, plus 1 for most significant first. A
        // single byte has no order, so 2 and 3 share a case, and the default takes 9, four bytes
        // with the most significant first. Pieces with no bytes never get here in the raw format.
        switch (piece.nBytes * 2 + (piece.bMostSignificantFirst ? 1 : 0)) {
            case 2:
            case 3:
                StoreColumn<1, false>(v, n, p, nStride);
                break;
            case 4:
                StoreColumn<2, false>(v, n, p, nStride);
                break;
            case 5:
                StoreColumn<2, true>(v, n, p, nStride);
                break;
            case 8:
                StoreColumn<4, false>(v, n, p, nStride);
                break;
            default:
                StoreColumn<4, true>(v, n, p, nStride);
                break;
        }
        // After the last piece this equals m_nRawStride, so the columns together fill every byte
        // of each X.
        nOffset += static_cast<std::size_t>(piece.nBytes);
    }
}

// Moves p past what it writes, and ends no line itself. The caller must have m_nAsmMaxX bytes
// ready at p for each X.
void CBlockEncoder::AppendAsmX(const double* const* values, std::size_t i, std::size_t nPieces,
                               char*& p) const {
    for (std::size_t j = 0; j < nPieces; ++j) {
        const CPiece& piece = m_pieces[j];
        std::memcpy(p, piece.strPrefix.data(), piece.strPrefix.size());
        p = WriteLiteral(p + piece.strPrefix.size(), ValueToLowBits(values[piece.nFormula][i]),
                         piece.nBytes);
    }
}

void CBlockEncoder::AppendXUpTo(const double* const* values, std::size_t i, std::size_t nLast,
                                std::string& out) const {
    // Cutting the list of pieces short is all that sets a stopped X apart from a whole one; the
    // bytes of the pieces that remain are the same as in AppendX.
    const std::size_t nPieces = PiecesUpTo(nLast);
    if (m_nFormat == kFormatRaw) {
        for (std::size_t j = 0; j < nPieces; ++j) {
            const CPiece& piece = m_pieces[j];
            const std::uint32_t bits = ValueToLowBits(values[piece.nFormula][i]);
            for (int b = 0; b < piece.nBytes; ++b) {
                const int nShift = 8 * (piece.bMostSignificantFirst ? piece.nBytes - 1 - b : b);
                out.push_back(static_cast<char>(bits >> nShift));
            }
        }
    } else if (m_nFormat == kFormatAsm || m_nFormat == kFormatAsmLf) {
        const std::size_t nOld = out.size();
        // Room for a whole X, which is enough for any smaller number of pieces.
        out.resize(nOld + m_nAsmMaxX);
        char* p = out.data() + nOld;
        AppendAsmX(values, i, nPieces, p);
        if (m_nFormat == kFormatAsmLf) {
            *p++ = '\n';
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
    }
}

void CBlockEncoder::AppendFrame(const double* const* values, std::size_t i, std::int32_t x,
                                std::size_t nLast, std::string& out, std::string& names) const {
    const std::string strName = BuildFrameFileName(m_strOutputFile, x);
    names += strName;
    out += BuildFrameBanner(strName, BuildFrameLabel(x));
    const std::size_t nPieces = PiecesUpTo(nLast);
    for (std::size_t j = 0; j < nPieces; ++j) {
        const CPiece& piece = m_pieces[j];
        const double dValue = values[piece.nFormula][i];
        // The value goes between neighbouring pieces, so three pieces hold it twice and a single
        // piece not at all. There must be at least one piece.
        out += piece.povPieces[0];
        for (std::size_t q = 1; q < piece.povPieces.size(); ++q) {
            AppendFixed(out, dValue, 6);
            out += piece.povPieces[q];
        }
    }
    out += kFrameTrailer;
}

void AppendValueRows(std::int32_t nFirstX, std::int64_t nStep, const double* const* values,
                     std::size_t nFormulas, std::size_t n, std::string& out,
                     std::vector<std::size_t>& ends) {
    // The most one line takes: 11 characters for X, 24 for a value (such as
    // -2.2250738585072014e-308) and its tab, and the line feed.
    const std::size_t nMaxLine = 11 + 25 * nFormulas + 1;
    const std::size_t nOld = out.size();
    out.resize(nOld + n * nMaxLine);
    char* const pBegin = out.data();
    char* const pEnd = pBegin + out.size();
    char* p = pBegin + nOld;
    for (std::size_t i = 0; i < n; ++i) {
        // Worked out in 64 bits, so that the product of lane and step cannot overflow before the
        // sum is narrowed.
        const auto x = static_cast<std::int32_t>(nFirstX + static_cast<std::int64_t>(i) * nStep);
        p = std::to_chars(p, pEnd, x).ptr;
        for (std::size_t f = 0; f < nFormulas; ++f) {
            *p++ = '\t';
            // nMaxLine leaves room for the longest text, so to_chars does not run out of space
            // before pEnd.
            p = std::to_chars(p, pEnd, values[f][i]).ptr;
        }
        *p++ = '\n';
        // Counted from the start of out, including what it held before the call, and just past the
        // line feed.
        ends.push_back(static_cast<std::size_t>(p - pBegin));
    }
    out.resize(static_cast<std::size_t>(p - pBegin));
}

std::size_t EstimateValueRowBytes(std::size_t nFormulas) {
    // A typical length, not a limit: two formulae give 46, while AppendValueRows sets aside 62 for
    // such a line.
    return 8 + 19 * nFormulas;
}
