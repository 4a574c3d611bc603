// What a data file holds for a value, and whether that is still the value.
//
// Every format writes the integer of a value: the double truncated toward
// zero to a signed 64-bit integer (NaN and every value outside that range
// give -2^63), of which the low 8, 16 or 32 bits of its data size are kept.
// Read back as a signed number of that size (or as an unsigned one in the
// unsigned view), that is the written value. A value fits its data size when
// the written value equals the value truncated toward zero: 127 fits a byte
// and 128 does not (it reads back as -128); 255.9 fits an unsigned byte
// (255), and -1 does not (255). NaN and the infinities never fit: the file
// holds 0 for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/data_sizes.h"

// Truncation toward zero to a signed 64-bit integer; NaN and every value
// outside that range give -2^63.
inline std::int64_t ValueToInteger(double value) {
    // 2^63 is exact as a double; every double in [-2^63, 2^63) truncates to
    // a value that fits. The comparison is false for NaN.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(value >= -kLimit && value < kLimit)) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}
// The low 32 bits of ValueToInteger(value): every byte a value can give.
inline std::uint32_t ValueToLowBits(double value) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ValueToInteger(value)));
}

// The smallest and largest number that a data size holds in one view.
struct CSizeLimits {
    std::int64_t nMin = 0;
    std::int64_t nMax = 0;
};
// None for a code that names no size.
std::optional<CSizeLimits> DataSizeLimits(int nDataSize, bool bUnsigned);

// The written value, signed or unsigned. None for a code that names no
// size: nothing is written then.
std::optional<std::int64_t> WrittenValue(double value, int nDataSize, bool bUnsigned);

// Whether WrittenValue gives back the value truncated toward zero. A code
// that names no size writes nothing, so nothing fits it.
bool ValueFits(double value, int nDataSize, bool bUnsigned);

// The value truncated toward zero and clamped to the limits of the size
// instead of wrapped; NaN gives 0, as the encoders write it. Zero for a code
// that names no size.
std::int64_t SaturatedValue(double value, int nDataSize, bool bUnsigned);

// The conversions of one data size in one view, for loops over many values.
// A value fits exactly when it lies strictly between the smallest number of
// the view less one and the largest plus one: then its truncation is within
// the limits and the low bits give it back; otherwise its truncation is
// outside them (or it is NaN or infinite) and no number the size holds can
// equal it. So the test needs no conversion at all.
class CSizeView {
public:
    CSizeView(int nDataSize, bool bUnsigned);

    // Whether the size names a size at all.
    bool IsValid() const { return m_nBits != 0; }
    bool Fits(double value) const { return value > m_dBelow && value < m_dAbove; }
    // The open interval of the values that fit, for loops that test many.
    struct CInterval {
        double dBelow;
        double dAbove;
    };
    CInterval FitInterval() const { return {m_dBelow, m_dAbove}; }
    // The integer the file holds for value; 0 when the size names none.
    std::int64_t Written(double value) const {
        const std::uint64_t nBits = ValueToLowBits(value) & m_nMask;
        return (nBits & m_nSignBit) != 0 ? static_cast<std::int64_t>(nBits | ~m_nMask)
                                         : static_cast<std::int64_t>(nBits);
    }
    // The value truncated toward zero and clamped to the limits instead of
    // wrapped (SaturatedValue). The limits are whole numbers, the smallest
    // at most 0 and the largest above 0, so the truncation is at or beyond a
    // limit exactly when the value is. NaN, and a size that names none,
    // give 0.
    std::int64_t Saturated(double value) const {
        if (!IsValid() || value != value) {
            return 0;
        }
        if (value <= m_dMin) {
            return m_nMin;
        }
        if (value >= m_dMax) {
            return m_nMax;
        }
        return static_cast<std::int64_t>(value);
    }

private:
    int m_nBits = 0;
    std::uint64_t m_nMask = 0;
    std::uint64_t m_nSignBit = 0;  // 0 in the unsigned view
    double m_dBelow = 0;
    double m_dAbove = 0;
    double m_dMin = 0;
    double m_dMax = 0;
    std::int64_t m_nMin = 0;
    std::int64_t m_nMax = 0;
};

// How many of the n values lie outside the open interval (NaN lies outside
// every interval), and outside each of two in one pass: counted without
// branches, several values at a time.
std::uint64_t CountOutside(const double* pValues, std::size_t n, CSizeView::CInterval interval);
std::array<std::uint64_t, 2> CountOutside(const double* pValues, std::size_t n,
                                          CSizeView::CInterval a, CSizeView::CInterval b);

// ValueToLowBits of the n values at v, into bits. Values that all fit a
// signed double word, as nearly all do, are converted as signed 32-bit
// integers, whose bits are then exactly the low 32 bits, several at a time.
// Any other value sends the n values through ValueToLowBits one by one.
void ValuesToLowBits(const double* v, std::size_t n, std::uint32_t* bits);

// How a value format writes each value: the written value in its view, or,
// with saturation, the value clamped to the view's limits.
struct CValueRule {
    bool bUnsigned = false;
    bool bSaturate = false;

    std::int64_t Apply(double value, int nDataSize) const {
        return bSaturate ? SaturatedValue(value, nDataSize, bUnsigned)
                         : WrittenValue(value, nDataSize, bUnsigned).value_or(0);
    }
};
