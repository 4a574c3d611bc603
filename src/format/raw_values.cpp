#include "format/raw_values.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The values of a column are converted a piece at a time, so that the
// conversion and the stores are each one loop over many values.
constexpr std::size_t kPiece = 64;

// One store per size and byte order, with both known, so that the loops are
// a few direct stores per value; the bytes of a column that is a whole X
// lie one after the other, which the compiler stores in vectors.
template <int nBytes, bool bMostSignificantFirst>
void StoreColumn(const double* v, const std::uint32_t* pBits, std::size_t n, unsigned char* p,
                 std::size_t nStride, const CSizeView& view) {
    std::uint32_t converted[kPiece];
    for (std::size_t nDone = 0; nDone < n; nDone += kPiece) {
        const std::size_t m = std::min(kPiece, n - nDone);
        const std::uint32_t* bits = pBits != nullptr ? pBits + nDone : converted;
        if (pBits == nullptr) {
            view.ToLowBits(v + nDone, m, converted);
        }
        unsigned char* const pPiece = p + nDone * nStride;
        if (nStride == nBytes) {
            for (std::size_t i = 0; i < m; ++i) {
                WriteRawBits(pPiece + i * nBytes, bits[i], nBytes, bMostSignificantFirst);
            }
        } else {
            for (std::size_t i = 0; i < m; ++i) {
                WriteRawBits(pPiece + i * nStride, bits[i], nBytes, bMostSignificantFirst);
            }
        }
    }
}

// The items of a file whose values a column writes, of the column's size:
// the value of an item is its bytes as an unsigned number, which fits the
// size, so the column's bytes are the item's bytes, reversed where the two
// byte orders differ.
template <int nBytes, bool bReverse>
void StoreItemColumn(const unsigned char* q, std::size_t n, unsigned char* p, std::size_t nStride) {
    if (nStride == nBytes) {
        for (std::size_t i = 0; i < n * nBytes; i += nBytes) {
            for (int j = 0; j < nBytes; ++j) {
                p[i + j] = q[i + (bReverse ? nBytes - 1 - j : j)];
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i, p += nStride, q += nBytes) {
        for (int j = 0; j < nBytes; ++j) {
            p[j] = q[bReverse ? nBytes - 1 - j : j];
        }
    }
}

template <std::size_t... nSizes>
constexpr auto MakeColumnStores(std::index_sequence<nSizes...>) {
    using CPair = std::array<CRawLayout::CColumnStore, 2>;
    return std::array<CPair, sizeof...(nSizes)>{
        CPair{&StoreColumn<kDataSizes[nSizes].nBytes, kByteOrders[0].bMostSignificantFirst>,
              &StoreColumn<kDataSizes[nSizes].nBytes, kByteOrders[1].bMostSignificantFirst>}...};
}

template <std::size_t... nSizes>
constexpr auto MakeItemStores(std::index_sequence<nSizes...>) {
    using CPair = std::array<CRawLayout::CItemStore, 2>;
    return std::array<CPair, sizeof...(nSizes)>{
        CPair{&StoreItemColumn<kDataSizes[nSizes].nBytes, false>,
              &StoreItemColumn<kDataSizes[nSizes].nBytes, true>}...};
}

// By the row of kDataSizes and the row of kByteOrders.
constexpr auto kColumnStores = MakeColumnStores(std::make_index_sequence<std::size(kDataSizes)>());
// By the row of kDataSizes, and whether the byte orders differ.
constexpr auto kItemStores = MakeItemStores(std::make_index_sequence<std::size(kDataSizes)>());

}  // namespace

CRawLayout::CRawLayout(const CProject& project, const CValueRule& overrides) {
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const CFormula& formula = *formulas[k];
        const CDataSize* pSize = FindDataSize(formula.m_nDataSize);
        if (!formula.m_bIncluded || pSize == nullptr) {
            continue;  // a size code without a size writes nothing
        }
        const CByteOrder& order = ByteOrderOf(formula.m_nByteOrder);
        const auto nSizeRow = static_cast<std::size_t>(pSize - kDataSizes);
        const auto nOrderRow = static_cast<std::size_t>(&order - kByteOrders);
        const CSizeView view = overrides.ViewOf(formula);
        m_columns.push_back({k, m_nStride, static_cast<std::size_t>(pSize->nBytes),
                             order.bMostSignificantFirst, view, view.KeepsWholeSize(),
                             kColumnStores[nSizeRow][nOrderRow], kItemStores[nSizeRow]});
        m_nStride += static_cast<std::size_t>(pSize->nBytes);
    }
}

bool CRawLayout::EncodesItems(std::size_t nFormula) const {
    const CSizeView* pView = ViewOf(nFormula);
    return pView == nullptr || pView->KeepsWholeSize();
}

const CSizeView* CRawLayout::ViewOf(std::size_t nFormula) const {
    for (const CColumn& column : m_columns) {
        if (column.nFormula == nFormula) {
            return &column.view;
        }
    }
    return nullptr;
}

// Each formula's bytes go to the same place of every X: one loop per formula
// over the lanes, from the items of a file where the formula's values are
// those of its size.
void CRawLayout::Append(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const {
    const std::size_t nOld = out.bytes.size();
    out.bytes.resize(nOld + lanes.nCount * m_nStride);
    auto* const pBase = reinterpret_cast<unsigned char*>(out.bytes.data() + nOld);
    for (const CColumn& column : m_columns) {
        unsigned char* const pColumn = pBase + column.nOffset;
        const CItemLane* pItem = lanes.pItems != nullptr ? &lanes.pItems[column.nFormula] : nullptr;
        if (column.bFromItems && pItem != nullptr && pItem->pBytes != nullptr &&
            pItem->nSize == column.nBytes) {
            const bool bReverse = pItem->bMostSignificantFirst != column.bMostSignificantFirst;
            column.storeItems[bReverse ? 1 : 0](pItem->pBytes, lanes.nCount, pColumn, m_nStride);
        } else {
            column.store(lanes.pValues[column.nFormula], lanes.BitsOf(column.nFormula),
                         lanes.nCount, pColumn, m_nStride, column.view);
        }
    }
    if (bEnds) {
        for (std::size_t i = 1; i <= lanes.nCount; ++i) {
            out.ends.push_back(nOld + i * m_nStride);
        }
    }
}
