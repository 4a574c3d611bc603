// The raw encoding: the low 1, 2 or 4 bytes of each value's integer, in its
// formula's byte order, the included formulae of an X one after the other.
// The raw format writes these bytes, and the Intel HEX and S-record formats
// carry them in their records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/output_format.h"
#include "format/written_value.h"

// Writes the nCount low bytes of bits at p, in file order: the most
// significant first with bMostSignificantFirst, the least significant first
// otherwise.
inline void WriteRawBits(unsigned char* p, std::uint32_t bits, int nCount,
                         bool bMostSignificantFirst) {
    for (int i = 0; i < nCount; ++i) {
        p[i] =
            static_cast<unsigned char>(bits >> (8 * (bMostSignificantFirst ? nCount - 1 - i : i)));
    }
}

// Writes the bytes of one value at p, in file order, and returns their
// number: the low bytes of its integer, the most significant first for
// byte order code 0, the least significant first for every other code; none
// for a size code that names no size. The step every raw byte is made by.
inline int WriteRawValue(unsigned char* p, double value, std::int32_t nDataSize,
                         std::int32_t nByteOrder) {
    const int nCount = DataSizeBytes(nDataSize);
    WriteRawBits(p, ValueToLowBits(value), nCount, ByteOrderOf(nByteOrder).bMostSignificantFirst);
    return nCount;
}

// Where each included formula's bytes go in the bytes of one X, worked out
// once from the project.
class CRawLayout {
public:
    explicit CRawLayout(const CProject& project);

    // The bytes of one X.
    std::size_t GetStride() const { return m_nStride; }
    // Appends the bytes of the X of lanes to out (with bEnds, marking where
    // each X ends). A formula whose items lanes gives, of its own size, is
    // written from them; its values are not read (IOutputFormat::
    // EncodesItems holds for every formula).
    void Append(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const;

    // Stores n values from v at p, p + nStride, ...
    using CColumnStore = void (*)(const double* v, std::size_t n, unsigned char* p,
                                  std::size_t nStride);
    // Stores n items of a file, one after the other from q, at p, p +
    // nStride, ..., as the column writes their values.
    using CItemStore = void (*)(const unsigned char* q, std::size_t n, unsigned char* p,
                                std::size_t nStride);

private:
    struct CColumn {
        std::size_t nFormula;  // list index
        std::size_t nOffset;   // within the X
        std::size_t nBytes;
        bool bMostSignificantFirst;
        CColumnStore store;
        // Items in the column's byte order, and in the other.
        std::array<CItemStore, 2> storeItems;
    };
    std::vector<CColumn> m_columns;  // the included formulae that write, in list order
    std::size_t m_nStride = 0;
};
