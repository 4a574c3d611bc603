// The fit of a formula's values to their data size over a run (what the
// file holds for a value, and whether that is the value, are in
// format/written_value.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/written_value.h"
#include "generate/generation_run.h"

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
