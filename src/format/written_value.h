// What a data file holds for a value, and whether that is still the value.
//
// Every format writes the integer of a value. By default (CIntegerRule) that
// is the double truncated toward zero to a signed 64-bit integer (NaN and
// every value outside that range give -2^63), of which the low 8, 16 or 32
// bits of its data size are kept. Read back as a signed number of that size
// (or as an unsigned one in the unsigned view), that is the written value. A
// value fits its data size when the written value equals the value
// truncated toward zero: 127 fits a byte and 128 does not (it reads back as
// -128); 255.9 fits an unsigned byte (255), and -1 does not (255). NaN and
// the infinities never fit: the file holds 0 for them. A formula's settings
// change the rounding, the width and what happens beyond the width's limits.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/data_sizes.h"
#include "model/formula.h"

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

// How one formula's values become the integers that are written: the data
// size, the width in bits (0 for all of the size's), signed or not, and what
// rounding and overflow do. The defaults are the plain conversion:
// truncation toward zero and the low bits of the size, read signed.
struct CIntegerRule {
    std::int32_t nDataSize = kDataSizeWord;
    int nBits = 0;
    bool bSigned = true;
    EOverflow eOverflow = EOverflow::Wrap;
    ERounding eRounding = ERounding::TowardZero;

    // A formula's own rule, with what one run overrides (serivox-gen
    // --unsigned and --saturate, the preview's boxes).
    static CIntegerRule Of(const CFormula& formula, bool bUnsigned = false, bool bSaturate = false);
    bool operator==(const CIntegerRule&) const = default;
};

// The conversions of one rule, for loops over many values. The integer of a
// value is the value rounded, then, when it lies outside the width's limits,
// its low bits (wrap; NaN, the infinities and every value beyond a signed
// 64-bit integer have none set) or the nearest limit (saturate; NaN gives 0).
// A value fits when its rounded value lies within the limits: exactly when
// it lies in an interval of the values, open or half open by the rounding,
// so the test needs no conversion at all.
class CSizeView {
public:
    explicit CSizeView(const CIntegerRule& rule);
    // The plain conversion of a data size, read signed or unsigned.
    CSizeView(int nDataSize, bool bUnsigned);

    // Whether the data size names a size at all.
    bool IsValid() const { return m_nBits != 0; }
    const CIntegerRule& GetRule() const { return m_rule; }
    // The width in bits: the rule's, or the size's; 0 for no size.
    int GetBits() const { return m_nBits; }
    bool IsSigned() const { return m_rule.bSigned; }
    std::int64_t GetMin() const { return m_nMin; }
    std::int64_t GetMax() const { return m_nMax; }
    // The same rule read with the other signedness.
    CSizeView WithOtherSignedness() const;
    // Whether the rule writes an integer of the data size's own range as
    // its own bits (wrap over the whole size): the items of an input file
    // of the formula's size are then written as they were read.
    bool KeepsWholeSize() const {
        return IsValid() && m_rule.eOverflow == EOverflow::Wrap &&
               m_nBits == 8 * DataSizeBytes(m_rule.nDataSize);
    }

    bool Fits(double value) const { return value > m_dBelow && value < m_dAbove; }
    // The open interval of the values that fit, for loops that test many.
    struct CInterval {
        double dBelow;
        double dAbove;
    };
    CInterval FitInterval() const { return {m_dBelow, m_dAbove}; }
    // The value rounded by the rule, still a double (NaN stays NaN); toward
    // zero the value itself, as every conversion to an integer truncates.
    double Rounded(double value) const {
        switch (m_rule.eRounding) {
            case ERounding::Nearest:
                return std::round(value);
            case ERounding::Down:
                return std::floor(value);
            case ERounding::TowardZero:
                break;
        }
        return value;
    }
    // The integer the file holds for value, in the rule's signedness; 0 when
    // the size names none.
    std::int64_t Written(double value) const {
        if (!IsValid()) {
            return 0;
        }
        if (m_rule.eOverflow == EOverflow::Saturate) {
            return Saturated(value);
        }
        const std::uint64_t nBits =
            static_cast<std::uint64_t>(ValueToInteger(Rounded(value))) & m_nMask;
        return (nBits & m_nSignBit) != 0 ? static_cast<std::int64_t>(nBits | ~m_nMask)
                                         : static_cast<std::int64_t>(nBits);
    }
    // The low 32 bits of Written: the bytes of the data size, the integer
    // sign-extended through them when it is signed.
    std::uint32_t LowBits(double value) const {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Written(value)));
    }
    // The integer that Written gives for the low bits it gives: the bits
    // read back in the rule's signedness (the width is at most 32 bits).
    std::int64_t FromLowBits(std::uint32_t bits) const {
        return m_rule.bSigned ? static_cast<std::int32_t>(bits) : static_cast<std::int64_t>(bits);
    }
    // How many values of a block do not fit this rule, and how many do not
    // fit another rule (the same with the other signedness).
    struct CBlockMisfits {
        std::uint64_t nMisfits = 0;
        std::uint64_t nOutsideOther = 0;
    };
    // LowBits of the n values at v, into bits, with their misfits counted,
    // in one pass over them: the rounding, the test of the limits, the
    // conversion and the counts, several values at a time; only the values
    // that do not fit go through Written one by one afterwards.
    // Without pOther no value fits the other rule.
    CBlockMisfits ToLowBits(const double* v, std::size_t n, std::uint32_t* bits,
                            const CSizeView* pOther = nullptr) const;
    // The value rounded and clamped to the limits instead of wrapped,
    // whatever the rule's overflow. The limits are whole numbers, the
    // smallest at most 0 and the largest above 0, so the rounded value is at
    // or beyond a limit exactly when it is clamped to it. NaN, and a size
    // that names none, give 0.
    std::int64_t Saturated(double value) const {
        const double rounded = Rounded(value);
        if (!IsValid() || rounded != rounded) {
            return 0;
        }
        if (rounded <= m_dMin) {
            return m_nMin;
        }
        if (rounded >= m_dMax) {
            return m_nMax;
        }
        return static_cast<std::int64_t>(rounded);
    }

private:
    CIntegerRule m_rule;
    int m_nBits = 0;
    std::uint64_t m_nMask = 0;
    std::uint64_t m_nSignBit = 0;  // 0 when unsigned
    double m_dBelow = 0;
    double m_dAbove = 0;
    double m_dMin = 0;
    double m_dMax = 0;
    std::int64_t m_nMin = 0;
    std::int64_t m_nMax = 0;
};

// What one run overrides of every formula's own rule: serivox-gen
// --unsigned and --saturate, the preview's boxes.
struct CValueRule {
    bool bUnsigned = false;
    bool bSaturate = false;

    CSizeView ViewOf(const CFormula& formula) const {
        return CSizeView(CIntegerRule::Of(formula, bUnsigned, bSaturate));
    }
};
