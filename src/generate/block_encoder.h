// The bytes of many X values at once, for the generation run's chunks. The
// layout of one X (which formulae write, their sizes and byte orders, where a
// row breaks, the pieces of a POV-Ray line) does not depend on the values, so
// it is worked out once; encoding a value is then a few direct stores. The
// bytes are exactly those of the encoders in encoders.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/project_settings.h"

class CBlockEncoder {
public:
    CBlockEncoder(const CProject& project, const CProjectSettings& settings);

    // values[k][i]: the value of the formula at list index k at lane i.
    // Appends the output of the X at lanes 0 to n-1 (formats 0 to 2; the
    // body of one frame per lane for format 3, see AppendFrame).
    void AppendX(const double* const* values, std::size_t n, std::string& out) const;
    // Appends the output of the X at lane i (formats 0 to 2) as a run
    // writes it when it stops after formula nLast (a list index): the
    // formulae up to and including it, then the end of the X.
    void AppendXUpTo(const double* const* values, std::size_t i, std::size_t nLast,
                     std::string& out) const;

    // Format 3: appends the whole frame file of x (banner, one line per
    // included formula up to nLast, trailer) and its name to names.
    void AppendFrame(const double* const* values, std::size_t i, std::int32_t x, std::size_t nLast,
                     std::string& out, std::string& names) const;

    // About how many bytes one X writes, for sizing chunks.
    std::size_t EstimateBytesPerX() const;

private:
    struct CPiece {
        std::size_t nFormula = 0;  // list index
        int nBytes = 0;            // 1, 2 or 4
        bool bMostSignificantFirst = false;
        std::string strPrefix;  // assembly: ", " or "\n\tDW\t"
        std::vector<std::string> povPieces;
    };

    void AppendRaw(const double* const* values, std::size_t n, std::string& out) const;
    void AppendAsmX(const double* const* values, std::size_t i, std::size_t nPieces,
                    char*& p) const;
    // The pieces of formulae up to list index nLast.
    std::size_t PiecesUpTo(std::size_t nLast) const;

    int m_nFormat;
    std::string m_strOutputFile;
    std::vector<CPiece> m_pieces;  // the included formulae that write, in list order
    std::size_t m_nRawStride = 0;  // bytes of one X, raw
    std::size_t m_nAsmMaxX = 0;    // the most bytes one X can take, assembly
};

// The lines of the values table (serivox-gen --values) of n X, the first
// nFirstX and each the one before plus nStep: X and the value of every
// formula (values[k][i]: formula k at lane i), as the shortest texts that
// read back as the same number (std::to_chars), separated by tabs, each line
// ending in a line feed. Appends them to out and where each ends to ends.
void AppendValueRows(std::int32_t nFirstX, std::int64_t nStep, const double* const* values,
                     std::size_t nFormulas, std::size_t n, std::string& out,
                     std::vector<std::size_t>& ends);

// About how many bytes a line of the values table of nFormulas takes.
std::size_t EstimateValueRowBytes(std::size_t nFormulas);
