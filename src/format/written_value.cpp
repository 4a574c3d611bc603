#include "format/written_value.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool Inside(double v, CSizeView::CInterval interval) {
    return v > interval.dBelow && v < interval.dAbove;
}

#if defined(__SSE2__)
// Converts pairs of the n values at v whose rounding lies in own into bits
// (as signed 32-bit integers, which own's bounds hold), and the others into
// bits of no meaning, which the caller replaces; counts the values inside
// own and inside other. Returns how many values
// it took: all but an odd last one.
template <ERounding eRounding>
std::size_t ConvertPairs(const double* v, std::size_t n, std::uint32_t* bits,
                         CSizeView::CInterval own, CSizeView::CInterval other,
                         std::uint64_t& nInside, std::uint64_t& nOtherInside) {
    const __m128d below = _mm_set1_pd(own.dBelow);
    const __m128d above = _mm_set1_pd(own.dAbove);
    const __m128d otherBelow = _mm_set1_pd(other.dBelow);
    const __m128d otherAbove = _mm_set1_pd(other.dAbove);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d minusHalf = _mm_set1_pd(-0.5);
    __m128i inside = _mm_setzero_si128();
    __m128i otherInside = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d x = _mm_loadu_pd(v + i);
        const __m128d in = _mm_and_pd(_mm_cmpgt_pd(x, below), _mm_cmplt_pd(x, above));
        const __m128d inOther =
            _mm_and_pd(_mm_cmpgt_pd(x, otherBelow), _mm_cmplt_pd(x, otherAbove));
        inside = _mm_sub_epi64(inside, _mm_castpd_si128(in));
        otherInside = _mm_sub_epi64(otherInside, _mm_castpd_si128(inOther));
        // A value outside converts to the integer that stands for none.
        const __m128d xs = x;
        __m128i whole = _mm_cvttpd_epi32(xs);
        if constexpr (eRounding != ERounding::TowardZero) {
            // The truncation back as doubles, and the fraction, exactly.
            const __m128d truncated = _mm_cvtepi32_pd(whole);
            __m128d rounded;
            if constexpr (eRounding == ERounding::Nearest) {
                const __m128d fraction = _mm_sub_pd(xs, truncated);
                rounded =
                    _mm_sub_pd(_mm_add_pd(truncated, _mm_and_pd(_mm_cmpge_pd(fraction, half), one)),
                               _mm_and_pd(_mm_cmple_pd(fraction, minusHalf), one));
            } else {
                rounded = _mm_sub_pd(truncated, _mm_and_pd(_mm_cmplt_pd(xs, truncated), one));
            }
            whole = _mm_cvttpd_epi32(rounded);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bits + i), whole);
    }
    std::int64_t pair[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), inside);
    nInside += static_cast<std::uint64_t>(pair[0] + pair[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), otherInside);
    nOtherInside += static_cast<std::uint64_t>(pair[0] + pair[1]);
    return i;
}

// The limits of a rule of at most 31 bits, as 32-bit integers.
struct CNarrowLimits {
    std::int64_t nMin;
    std::int64_t nMax;
};

// The truncations of the n values at v into bits, four at a time, and the
// counts of those within each of two limits of at most 31 bits. A value
// that no signed 32-bit integer holds (NaN, the infinities, every value of
// 2^31 or beyond) converts to -2^31, which lies below both. Returns how many
// values it took: all but the last n % 4.
std::size_t ConvertQuads(const double* v, std::size_t n, std::uint32_t* bits, CNarrowLimits own,
                         CNarrowLimits other, std::uint64_t& nInside, std::uint64_t& nOtherInside) {
    const auto i32 = [](std::int64_t nValue) { return static_cast<std::int32_t>(nValue); };
    const __m128i belowOwn = _mm_set1_epi32(i32(own.nMin - 1));
    const __m128i maxOwn = _mm_set1_epi32(i32(own.nMax));
    const __m128i belowOther = _mm_set1_epi32(i32(other.nMin - 1));
    const __m128i maxOther = _mm_set1_epi32(i32(other.nMax));
    std::size_t i = 0;
    // Each lane counts in 32 bits: a segment is far below 2^32 values a lane.
    constexpr std::size_t kSegment = std::size_t{1} << 24;
    while (i + 4 <= n) {
        const std::size_t nEnd = std::min(n, i + kSegment);
        __m128i inside = _mm_setzero_si128();
        __m128i otherInside = _mm_setzero_si128();
        for (; i + 4 <= nEnd; i += 4) {
            const __m128i whole = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_loadu_pd(v + i)),
                                                     _mm_cvttpd_epi32(_mm_loadu_pd(v + i + 2)));
            // Within [min, max]: above min - 1 and not above max.
            inside = _mm_sub_epi32(inside, _mm_andnot_si128(_mm_cmpgt_epi32(whole, maxOwn),
                                                            _mm_cmpgt_epi32(whole, belowOwn)));
            otherInside =
                _mm_sub_epi32(otherInside, _mm_andnot_si128(_mm_cmpgt_epi32(whole, maxOther),
                                                            _mm_cmpgt_epi32(whole, belowOther)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bits + i), whole);
        }
        std::int32_t lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), inside);
        for (const std::int32_t nLane : lanes) {
            nInside += static_cast<std::uint32_t>(nLane);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), otherInside);
        for (const std::int32_t nLane : lanes) {
            nOtherInside += static_cast<std::uint32_t>(nLane);
        }
        if (nEnd == n) {
            break;
        }
    }
    return i;
}
#endif

}  // namespace

std::optional<CSizeLimits> DataSizeLimits(int nDataSize, bool bUnsigned) {
    const int nBits = 8 * DataSizeBytes(nDataSize);
    if (nBits == 0) {
        return std::nullopt;
    }
    if (bUnsigned) {
        // The 64-bit one lets the shift reach 32 bits without overflow.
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

CSizeView::CBlockMisfits CSizeView::ToLowBits(const double* v, std::size_t n, std::uint32_t* bits,
                                              const CSizeView* pOther) const {
    std::size_t i = 0;
    std::uint64_t nInside = 0;
    std::uint64_t nOtherInside = 0;
    const CInterval other = pOther != nullptr ? pOther->FitInterval() : CInterval{0, 0};
    // The values that fit a rule whose limits a signed 32-bit integer holds
    // round to such an integer, which SSE2 converts two at a time.
    constexpr double kInt32Below = -2147483649.0;
    constexpr double kInt32Above = 2147483648.0;
#if defined(__SSE2__)
    // Truncated to at most 31 bits, both rules tell a fitting value by its
    // truncation alone, four at a time.
    constexpr int kMostQuadBits = 31;
    const auto truncatesNarrow = [](const CSizeView& view) {
        return view.IsValid() && view.m_rule.eRounding == ERounding::TowardZero &&
               view.m_nBits <= kMostQuadBits;
    };
    if (pOther != nullptr && truncatesNarrow(*this) && truncatesNarrow(*pOther)) {
        i = ConvertQuads(v, n, bits, {m_nMin, m_nMax}, {pOther->m_nMin, pOther->m_nMax}, nInside,
                         nOtherInside);
    } else if (IsValid() && m_dBelow >= kInt32Below && m_dAbove <= kInt32Above) {
        switch (m_rule.eRounding) {
            case ERounding::TowardZero:
                i = ConvertPairs<ERounding::TowardZero>(v, n, bits, {m_dBelow, m_dAbove}, other,
                                                        nInside, nOtherInside);
                break;
            case ERounding::Nearest:
                i = ConvertPairs<ERounding::Nearest>(v, n, bits, {m_dBelow, m_dAbove}, other,
                                                     nInside, nOtherInside);
                break;
            case ERounding::Down:
                i = ConvertPairs<ERounding::Down>(v, n, bits, {m_dBelow, m_dAbove}, other, nInside,
                                                  nOtherInside);
                break;
        }
    }
#endif
    const std::size_t nFast = i;
    for (; i < n; ++i) {
        const bool bFits = Fits(v[i]);
        nInside += bFits ? 1 : 0;
        nOtherInside += Inside(v[i], other) ? 1 : 0;
        bits[i] = bFits ? static_cast<std::uint32_t>(static_cast<std::int64_t>(Rounded(v[i])))
                        : LowBits(v[i]);
    }
    // The loops of several values wrote bits of no meaning for a value that
    // does not fit: its own bits now.
    if (nInside != n) {
        for (std::size_t j = 0; j < nFast; ++j) {
            if (!Fits(v[j])) {
                bits[j] = LowBits(v[j]);
            }
        }
    }
    return {n - nInside, n - nOtherInside};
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
    // For a signed byte, 300.0 gives 127 here, where WrittenValue gives 44.
    return CSizeView(nDataSize, bUnsigned).Saturated(value);
}
