// What a data file holds for a value, and whether that is still the value.
//
// A value fits its data size when the integer that the file holds for it,
// read back as a signed number of that size (or as an unsigned one in the
// unsigned view), equals the value truncated toward zero. NaN and the
// infinities never fit: the file holds 0 for them. So 127 fits a byte and 128
// does not (it reads back as -128); 255.9 fits an unsigned byte (255), and -1
// does not (255).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The values of one formula over a run, as the file would hold them.
class CFitTally {
public:
    CFitTally(int nDataSize, bool bUnsigned) : m_nDataSize(nDataSize), m_bUnsigned(bUnsigned) {}

    void Add(std::int32_t x, double value);

    std::uint64_t GetCount() const { return m_nCount; }
    std::uint64_t GetMisfitCount() const { return m_nMisfits; }
    // The first X, in run order, whose value does not fit.
    std::optional<std::int32_t> GetFirstMisfitX() const { return m_nFirstMisfitX; }
    // The smallest and largest computed value, NaN left out; none when every
    // value was NaN.
    std::optional<double> GetComputedMin() const { return m_dComputedMin; }
    std::optional<double> GetComputedMax() const { return m_dComputedMax; }
    // The smallest and largest written value; none for a code that names no
    // size.
    std::optional<std::int64_t> GetWrittenMin() const { return m_nWrittenMin; }
    std::optional<std::int64_t> GetWrittenMax() const { return m_nWrittenMax; }
    int GetDataSize() const { return m_nDataSize; }

private:
    int m_nDataSize;
    bool m_bUnsigned;
    std::uint64_t m_nCount = 0;
    std::uint64_t m_nMisfits = 0;
    std::optional<std::int32_t> m_nFirstMisfitX;
    std::optional<double> m_dComputedMin;
    std::optional<double> m_dComputedMax;
    std::optional<std::int64_t> m_nWrittenMin;
    std::optional<std::int64_t> m_nWrittenMax;
};

// "Formula_1: 3 of 256 values do not fit a byte; first at X = 64", or for a
// tally with no misfit "Formula_1: all 256 values fit a byte".
std::string DescribeFit(std::string_view strName, const CFitTally& tally);

// The fit of every included formula over a whole run that writes nothing:
// serivox-gen --check. The run's checks and its first error apply as they do
// to Generate.
struct CFitCheck {
    struct CEntry {
        const CFormula* pFormula = nullptr;
        CFitTally tally;
    };
    std::vector<CEntry> entries;  // the included formulae, in list order
    std::optional<CNotice> notice;
};
CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings, bool bUnsigned,
                      IGenerationObserver* pProgress);
