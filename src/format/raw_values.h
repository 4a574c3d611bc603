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
// number: the low bytes of its integer by the rule of view, the most
// significant first for byte order code 0, the least significant first for
// every other code; none for a size code that names no size. The step every
// raw byte is made by.
inline int WriteRawValue(unsigned char* p, double value, const CSizeView& view,
                         std::int32_t nByteOrder) {
    const int nCount = DataSizeBytes(view.GetRule().nDataSize);
    WriteRawBits(p, view.LowBits(value), nCount, ByteOrderOf(nByteOrder).bMostSignificantFirst);
    return nCount;
}
// The same by the plain conversion: truncated toward zero, the low
// bytes of the size.
inline int WriteRawValue(unsigned char* p, double value, std::int32_t nDataSize,
                         std::int32_t nByteOrder) {
    return WriteRawValue(p, value, CSizeView(nDataSize, false), nByteOrder);
}

// Where each included formula's bytes go in the bytes of one X, worked out
// once from the project.
class CRawLayout {
public:
    // Each formula's bytes are its integers by its own rule, with what
    // overrides changes of it.
    explicit CRawLayout(const CProject& project, const CValueRule& overrides = {});

    // The bytes of one X.
    std::size_t GetStride() const { return m_nStride; }
    // Appends the bytes of the X of lanes to out (with bEnds, marking where
    // each X ends). A formula whose items lanes gives, of its own size, is
    // written from them; its values are not read (IOutputFormat::
    // EncodesItems holds for every formula).
    void Append(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const;

    // Whether the formula at list index nFormula is written from the items
    // of its file when the lanes give them (IOutputFormat::EncodesItems):
    // when its rule writes such items as they were read.
    bool EncodesItems(std::size_t nFormula) const;
    // The rule of the included formula at list index nFormula; null for
    // one that writes nothing.
    const CSizeView* ViewOf(std::size_t nFormula) const;

    // Stores n values from v at p, p + nStride, ..., by the rule of view;
    // from their low bits when pBits gives them.
    using CColumnStore = void (*)(const double* v, const std::uint32_t* pBits, std::size_t n,
                                  unsigned char* p, std::size_t nStride, const CSizeView& view);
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
        CSizeView view;
        bool bFromItems;  // written from its items when the lanes give them
        CColumnStore store;
        // Items in the column's byte order, and in the other.
        std::array<CItemStore, 2> storeItems;
    };
    std::vector<CColumn> m_columns;  // the included formulae that write, in list order
    std::size_t m_nStride = 0;
};
