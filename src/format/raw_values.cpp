#include "format/raw_values.h"

#include <array>
#include <utility>

namespace {

// One store per size and byte order, each a loop of WriteRawValue with both
// codes known, so that the loop is a few direct stores per value.
template <std::int32_t nDataSize, std::int32_t nByteOrder>
void StoreColumn(const double* v, std::size_t n, unsigned char* p, std::size_t nStride) {
    for (std::size_t i = 0; i < n; ++i, p += nStride) {
        (void)WriteRawValue(p, v[i], nDataSize, nByteOrder);
    }
}

template <std::size_t... nSizes>
constexpr auto MakeColumnStores(std::index_sequence<nSizes...>) {
    using CPair = std::array<CRawLayout::CColumnStore, 2>;
    return std::array<CPair, sizeof...(nSizes)>{
        CPair{&StoreColumn<kDataSizes[nSizes].nCode, kByteOrders[0].nCode>,
              &StoreColumn<kDataSizes[nSizes].nCode, kByteOrders[1].nCode>}...};
}

// By the row of kDataSizes and the row of kByteOrders.
constexpr auto kColumnStores = MakeColumnStores(std::make_index_sequence<std::size(kDataSizes)>());

}  // namespace

CRawLayout::CRawLayout(const CProject& project) {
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
        m_columns.push_back({k, m_nStride, kColumnStores[nSizeRow][nOrderRow]});
        m_nStride += static_cast<std::size_t>(pSize->nBytes);
    }
}

// Each formula's bytes go to the same place of every X: one loop per formula
// over the lanes.
void CRawLayout::Append(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const {
    const std::size_t nOld = out.bytes.size();
    out.bytes.resize(nOld + lanes.nCount * m_nStride);
    auto* const pBase = reinterpret_cast<unsigned char*>(out.bytes.data() + nOld);
    for (const CColumn& column : m_columns) {
        column.store(lanes.pValues[column.nFormula], lanes.nCount, pBase + column.nOffset,
                     m_nStride);
    }
    if (bEnds) {
        for (std::size_t i = 1; i <= lanes.nCount; ++i) {
            out.ends.push_back(nOld + i * m_nStride);
        }
    }
}
