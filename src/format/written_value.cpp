#include "format/written_value.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool Inside(double v, CSizeView::CInterval interval) {
    return v > interval.dBelow && v < interval.dAbove;
}

// How many of the n values lie inside each of the N intervals: with SSE2,
// two values at a time, each comparison a mask of all ones (-1) or zeros
// that is subtracted from a pair of counts.
template <std::size_t N>
std::array<std::uint64_t, N> CountInside(const double* pValues, std::size_t n,
                                         const std::array<CSizeView::CInterval, N>& intervals) {
    std::array<std::uint64_t, N> counts{};
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128d below[N];
    __m128d above[N];
    __m128i inside[N];
    for (std::size_t j = 0; j < N; ++j) {
        below[j] = _mm_set1_pd(intervals[j].dBelow);
        above[j] = _mm_set1_pd(intervals[j].dAbove);
        inside[j] = _mm_setzero_si128();
    }
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(pValues + i);
        for (std::size_t j = 0; j < N; ++j) {
            const __m128d in = _mm_and_pd(_mm_cmpgt_pd(v, below[j]), _mm_cmplt_pd(v, above[j]));
            inside[j] = _mm_sub_epi64(inside[j], _mm_castpd_si128(in));
        }
    }
    for (std::size_t j = 0; j < N; ++j) {
        std::int64_t pair[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), inside[j]);
        counts[j] = static_cast<std::uint64_t>(pair[0] + pair[1]);
    }
#endif
    for (; i < n; ++i) {
        for (std::size_t j = 0; j < N; ++j) {
            counts[j] += Inside(pValues[i], intervals[j]) ? 1 : 0;
        }
    }
    return counts;
}

}  // namespace

std::uint64_t CountOutside(const double* pValues, std::size_t n, CSizeView::CInterval interval) {
    return n - CountInside<1>(pValues, n, {interval})[0];
}

std::array<std::uint64_t, 2> CountOutside(const double* pValues, std::size_t n,
                                          CSizeView::CInterval a, CSizeView::CInterval b) {
    const std::array<std::uint64_t, 2> inside = CountInside<2>(pValues, n, {a, b});
    return {n - inside[0], n - inside[1]};
}

void ValuesToLowBits(const double* v, std::size_t n, std::uint32_t* bits) {
    // The values whose truncation a signed 32-bit integer holds, as
    // CSizeView(kDataSizeDoubleWord, false).FitInterval() gives them.
    constexpr CSizeView::CInterval kSigned32{-2147483649.0, 2147483648.0};
    std::size_t i = 0;
    bool bAllInside = true;
#if defined(__SSE2__)
    // Two at a time, converted and checked in one pass: a value outside is
    // converted as 0 here, and sends every value the slow way below.
    const __m128d below = _mm_set1_pd(kSigned32.dBelow);
    const __m128d above = _mm_set1_pd(kSigned32.dAbove);
    __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; i + 2 <= n; i += 2) {
        const __m128d x = _mm_loadu_pd(v + i);
        const __m128d in = _mm_and_pd(_mm_cmpgt_pd(x, below), _mm_cmplt_pd(x, above));
        inside = _mm_and_pd(inside, in);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bits + i), _mm_cvttpd_epi32(_mm_and_pd(x, in)));
    }
    bAllInside = _mm_movemask_pd(inside) == 3;
#endif
    for (; i < n && bAllInside; ++i) {
        bAllInside = Inside(v[i], kSigned32);
        bits[i] = bAllInside ? static_cast<std::uint32_t>(static_cast<std::int32_t>(v[i])) : 0;
    }
    if (!bAllInside) {
        for (i = 0; i < n; ++i) {
            bits[i] = ValueToLowBits(v[i]);
        }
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

CIntegerRule CIntegerRule::Of(const CFormula& formula, bool bUnsigned, bool bSaturate) {
    CIntegerRule rule;
    rule.nDataSize = formula.m_nDataSize;
    rule.nBits = formula.m_nBits;
    rule.bSigned = formula.m_bSigned && !bUnsigned;
    rule.eOverflow = bSaturate ? EOverflow::Saturate : formula.m_eOverflow;
    rule.eRounding = formula.m_eRounding;
    return rule;
}

CSizeView::CSizeView(int nDataSize, bool bUnsigned)
    : CSizeView(CIntegerRule{nDataSize, 0, !bUnsigned, EOverflow::Wrap, ERounding::TowardZero}) {}

CSizeView::CSizeView(const CIntegerRule& rule) : m_rule(rule) {
    const int nSizeBits = 8 * DataSizeBytes(rule.nDataSize);
    if (nSizeBits == 0) {
        // Nothing is written, so nothing fits: no value lies in (0, 0).
        return;
    }
    m_nBits = rule.nBits >= 1 && rule.nBits < nSizeBits ? rule.nBits : nSizeBits;
    m_nMask = (std::uint64_t{1} << m_nBits) - 1;
    m_nSignBit = rule.bSigned ? std::uint64_t{1} << (m_nBits - 1) : 0;
    m_nMin = rule.bSigned ? -(std::int64_t{1} << (m_nBits - 1)) : 0;
    m_nMax =
        rule.bSigned ? (std::int64_t{1} << (m_nBits - 1)) - 1 : (std::int64_t{1} << m_nBits) - 1;
    m_dMin = static_cast<double>(m_nMin);
    m_dMax = static_cast<double>(m_nMax);
    // The values whose rounding lies within the limits; every bound is
    // exact, the limits having at most 32 bits.
    switch (rule.eRounding) {
        case ERounding::TowardZero:
            m_dBelow = m_dMin - 1;
            m_dAbove = m_dMax + 1;
            break;
        case ERounding::Nearest:
            // Halves go away from zero: max + 0.5 rounds beyond the limit.
            m_dBelow = m_dMin - 0.5;
            m_dAbove = m_dMax + 0.5;
            break;
        case ERounding::Down:
            // From the smallest limit itself up to the next integer after
            // the largest.
            m_dBelow = std::nextafter(m_dMin, -std::numeric_limits<double>::infinity());
            m_dAbove = m_dMax + 1;
            break;
    }
}

CSizeView CSizeView::WithOtherSignedness() const {
    CIntegerRule rule = m_rule;
    rule.bSigned = !rule.bSigned;
    return CSizeView(rule);
}

void CSizeView::ToLowBits(const double* v, std::size_t n, std::uint32_t* bits) const {
    // Truncated and wrapped over the whole size, the low bits are those of
    // the truncation, whatever the signedness.
    if (m_rule.eRounding == ERounding::TowardZero && KeepsWholeSize()) {
        ValuesToLowBits(v, n, bits);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        bits[i] = LowBits(v[i]);
    }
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
