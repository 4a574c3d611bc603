// What a data file holds for a value, and whether that is still the value.
//
// A value fits its data size when the integer that the file holds for it,
// read back as a signed number of that size (or as an unsigned one in the
// unsigned view), equals the value truncated toward zero. NaN and the
// infinities never fit: the file holds 0 for them. So 127 fits a byte and 128
// does not (it reads back as -128); 255.9 fits an unsigned byte (255), and -1
// does not (255).
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generate/encoders.h"
#include "generate/generation_run.h"

// The smallest and largest number that a data size holds in one view.
struct CSizeLimits {
    std::int64_t nMin = 0;
    std::int64_t nMax = 0;
};
// None for a code that names no size.
std::optional<CSizeLimits> DataSizeLimits(int nDataSize, bool bUnsigned);

// The integer that the file holds for value (truncation toward zero, then the
// low 8, 16 or 32 bits, as the encoders write it), read back signed or
// unsigned. None for a code that names no size: nothing is written then.
std::optional<std::int64_t> WrittenValue(double value, int nDataSize, bool bUnsigned);

// Whether WrittenValue gives back the value truncated toward zero. A code
// that names no size writes nothing, so nothing fits it.
bool ValueFits(double value, int nDataSize, bool bUnsigned);

// The value truncated toward zero and clamped to the limits of the size
// instead of wrapped; NaN gives 0, as the encoders write it. Zero for a code
// that names no size.
std::int64_t SaturatedValue(double value, int nDataSize, bool bUnsigned);

// "byte", "word", "double word"; "data size 7" for a code that names none.
std::string DataSizeName(int nDataSize);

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

// The values of one formula over a run, as the file would hold them.
class CFitTally {
public:
    CFitTally(int nDataSize, bool bUnsigned)
        : m_nDataSize(nDataSize), m_view(nDataSize, bUnsigned) {}

    void Add(std::int32_t x, double value) {
        ++m_nCount;
        // NaN fails both comparisons and changes neither.
        m_dComputedMin = value < m_dComputedMin ? value : m_dComputedMin;
        m_dComputedMax = value > m_dComputedMax ? value : m_dComputedMax;
        const std::int64_t nWritten = m_view.Written(value);
        m_nWrittenMin = nWritten < m_nWrittenMin ? nWritten : m_nWrittenMin;
        m_nWrittenMax = nWritten > m_nWrittenMax ? nWritten : m_nWrittenMax;
        if (!m_view.Fits(value)) {
            if (m_nMisfits == 0) {
                m_nFirstMisfitX = x;
            }
            ++m_nMisfits;
        }
    }

    // Adds the values of a tally of the same data size and view that follow
    // this one's in run order, as if they had been added here.
    void Append(const CFitTally& later) {
        if (m_nMisfits == 0) {
            m_nFirstMisfitX = later.m_nFirstMisfitX;
        }
        m_nCount += later.m_nCount;
        m_nMisfits += later.m_nMisfits;
        m_dComputedMin =
            later.m_dComputedMin < m_dComputedMin ? later.m_dComputedMin : m_dComputedMin;
        m_dComputedMax =
            later.m_dComputedMax > m_dComputedMax ? later.m_dComputedMax : m_dComputedMax;
        m_nWrittenMin = later.m_nWrittenMin < m_nWrittenMin ? later.m_nWrittenMin : m_nWrittenMin;
        m_nWrittenMax = later.m_nWrittenMax > m_nWrittenMax ? later.m_nWrittenMax : m_nWrittenMax;
    }

    std::uint64_t GetCount() const { return m_nCount; }
    std::uint64_t GetMisfitCount() const { return m_nMisfits; }
    // The first X, in run order, whose value does not fit.
    std::optional<std::int32_t> GetFirstMisfitX() const;
    // The smallest and largest computed value, NaN left out; none when every
    // value was NaN.
    std::optional<double> GetComputedMin() const;
    std::optional<double> GetComputedMax() const;
    // The smallest and largest written value; none for a code that names no
    // size.
    std::optional<std::int64_t> GetWrittenMin() const;
    std::optional<std::int64_t> GetWrittenMax() const;
    int GetDataSize() const { return m_nDataSize; }

private:
    int m_nDataSize;
    CSizeView m_view;
    std::uint64_t m_nCount = 0;
    std::uint64_t m_nMisfits = 0;
    std::int32_t m_nFirstMisfitX = 0;
    double m_dComputedMin = std::numeric_limits<double>::infinity();
    double m_dComputedMax = -std::numeric_limits<double>::infinity();
    std::int64_t m_nWrittenMin = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_nWrittenMax = std::numeric_limits<std::int64_t>::min();
};

// "Formula_1: 3 of 256 values do not fit a byte; first at X = 64", or for a
// tally with no misfit "Formula_1: every value fits a byte".
std::string DescribeFit(std::string_view strName, const CFitTally& tally);

// The fit of every included formula over a whole run that writes nothing:
// serivox-gen --check. The run's checks (those that writing in the settings'
// format makes on the way included) and its first error apply as they do to
// Generate.
struct CFitCheck {
    struct CEntry {
        const CFormula* pFormula = nullptr;
        std::size_t nFormula = 0;  // its list index
        CFitTally tally;
    };
    std::vector<CEntry> entries;  // the included formulae, in list order
    std::optional<CNotice> notice;
    // When the run stopped at a formula's evaluation: where.
    std::optional<CEvaluationFailure> evaluationFailure;
    bool bCancelled = false;
};
// pCancel, when set, ends the run early (bCancelled; then no notice).
CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings, bool bUnsigned,
                      IGenerationObserver* pProgress, const CRunFileRules& rules = {},
                      const std::atomic<bool>* pCancel = nullptr);
