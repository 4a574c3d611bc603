#include "format/written_value.h"

void ValuesToLowBits(const double* v, std::size_t n, std::uint32_t* bits) {
    // The values whose truncation a signed 32-bit integer holds, as
    // CSizeView(kDataSizeDoubleWord, false).FitInterval() gives them.
    constexpr CSizeView::CInterval kSigned32{-2147483649.0, 2147483648.0};
    if (CountOutside<1>(v, n, {kSigned32})[0] != 0) {
        for (std::size_t i = 0; i < n; ++i) {
            bits[i] = ValueToLowBits(v[i]);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        bits[i] = static_cast<std::uint32_t>(static_cast<std::int32_t>(v[i]));
    }
}

std::optional<CSizeLimits> DataSizeLimits(int nDataSize, bool bUnsigned) {
    const int nBits = 8 * DataSizeBytes(nDataSize);
    if (nBits == 0) {
        return std::nullopt;
    }
    if (bUnsigned) {
        return CSizeLimits{0, (std::int64_t{1} << nBits) - 1};
    }
    return CSizeLimits{-(std::int64_t{1} << (nBits - 1)), (std::int64_t{1} << (nBits - 1)) - 1};
}

CSizeView::CSizeView(int nDataSize, bool bUnsigned) {
    const std::optional<CSizeLimits> limits = DataSizeLimits(nDataSize, bUnsigned);
    if (!limits) {
        // Nothing is written, so nothing fits: no value lies in (0, 0).
        return;
    }
    m_nBits = 8 * DataSizeBytes(nDataSize);
    m_nMask = (std::uint64_t{1} << m_nBits) - 1;
    m_nSignBit = bUnsigned ? 0 : std::uint64_t{1} << (m_nBits - 1);
    m_dBelow = static_cast<double>(limits->nMin) - 1;
    m_dAbove = static_cast<double>(limits->nMax) + 1;
    m_dMin = static_cast<double>(limits->nMin);
    m_dMax = static_cast<double>(limits->nMax);
    m_nMin = limits->nMin;
    m_nMax = limits->nMax;
}

std::optional<std::int64_t> WrittenValue(double value, int nDataSize, bool bUnsigned) {
    const CSizeView view(nDataSize, bUnsigned);
    if (!view.IsValid()) {
        return std::nullopt;
    }
    return view.Written(value);
}

bool ValueFits(double value, int nDataSize, bool bUnsigned) {
    return CSizeView(nDataSize, bUnsigned).Fits(value);
}

std::int64_t SaturatedValue(double value, int nDataSize, bool bUnsigned) {
    return CSizeView(nDataSize, bUnsigned).Saturated(value);
}
