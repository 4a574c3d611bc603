// The fit of a formula's values to their rule over a run (what the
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

// How far the written integers of a formula lie from its computed values,
// in units of the last bit (LSB: one step of the integer), and whether the
// written table keeps the order of the computed one.
struct CAccuracy {
    std::uint64_t nCount = 0;  // the finite values the figures are of
    double dMaxError = 0;      // the largest |value - written|
    std::int32_t nMaxX = 0;    // the first X of the largest, when nCount > 0
    double dRmsError = 0;      // the root of the mean of the squares
    // Whether the written integers never fall where the computed values
    // rise or stay, and never rise where those fall or stay; the first X at
    // which they do otherwise (the X of the later value of the pair).
    bool bMonotonic = true;
    std::int32_t nFirstUnorderedX = 0;
};

// The values of one formula over a run, as the file would hold them by the
// formula's rule (and how many would not fit it with the other signedness).
class CFitTally {
public:
    explicit CFitTally(const CSizeView& view)
        : m_view(view), m_otherView(view.WithOtherSignedness()) {}
    // The plain conversion of a data size, read signed or unsigned.
    CFitTally(int nDataSize, bool bUnsigned) : CFitTally(CSizeView(nDataSize, bUnsigned)) {}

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
        m_nOtherMisfits += m_otherView.Fits(value) ? 0 : 1;
        m_errors.Add(x, value, nWritten);
    }

    // Adds the n values at pValues, the first at X nFirstX and each at
    // nStepX more, as Add would one by one: the conversion and the fit
    // several at a time.
    void AddValues(const double* pValues, std::size_t n, std::int64_t nFirstX, std::int64_t nStepX);

    // Adds the values of a tally of the same rule that follow this one's in
    // run order, as if they had been added here.
    void Append(const CFitTally& later);

    std::uint64_t GetCount() const { return m_nCount; }
    std::uint64_t GetMisfitCount() const { return m_nMisfits; }
    // Those that would not fit the rule with the other signedness.
    std::uint64_t GetOtherMisfitCount() const { return m_nOtherMisfits; }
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
    int GetDataSize() const { return m_view.GetRule().nDataSize; }
    const CSizeView& GetView() const { return m_view; }
    // The accuracy of the written integers; NaN and the infinities, which
    // no integer stands for, are left out.
    CAccuracy GetAccuracy() const;

private:
    // AddValues takes the values in pieces of this many.
    static constexpr std::size_t kPieceValues = 256;
    // A piece of m values with their low bits, at the X that xAt gives for
    // each index.
    template <typename XAt>
    void AddPiece(const double* v, const std::uint32_t* bits, std::size_t m, XAt xAt);

    CSizeView m_view;
    CSizeView m_otherView;
    std::uint64_t m_nCount = 0;
    std::uint64_t m_nMisfits = 0;
    std::uint64_t m_nOtherMisfits = 0;
    std::int32_t m_nFirstMisfitX = 0;
    double m_dComputedMin = std::numeric_limits<double>::infinity();
    double m_dComputedMax = -std::numeric_limits<double>::infinity();
    std::int64_t m_nWrittenMin = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_nWrittenMax = std::numeric_limits<std::int64_t>::min();
    // The accuracy so far: finite values, the largest error and where, the
    // sum of the squares; the order, with the first and the last finite
    // value and its integer (for a tally appended after this one, or this
    // one after another).
    struct CErrors {
        std::uint64_t nFinite = 0;
        double dMaxError = 0;
        std::int32_t nMaxX = 0;
        double dSumSquares = 0;
        bool bMonotonic = true;
        std::int32_t nFirstUnorderedX = 0;
        double dFirstValue = 0;
        std::int64_t nFirstWritten = 0;
        std::int32_t nFirstX = 0;
        double dLastValue = 0;
        std::int64_t nLastWritten = 0;

        void Add(std::int32_t x, double value, std::int64_t nWritten);
    };
    CErrors m_errors;
};

// "Formula_1: 3 of 256 values do not fit a signed byte; first at X = 64", or
// for a tally with no misfit "Formula_1: every value fits a signed byte".
std::string DescribeFit(std::string_view strName, const CFitTally& tally);

// The accuracy in one line, for the preview beside the fit line: "largest
// error 0.500 LSB at X = 64, RMS 0.289 LSB, in order", or "..., out of order
// at X = 29" where the written table does not keep the computed one's
// order; empty when no finite value was added.
std::string DescribeAccuracy(const CAccuracy& accuracy);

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
// Each formula's values are told by its own rule, with what overrides
// changes of it. pCancel, when set, ends the run early (bCancelled; then no
// notice).
CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings,
                      const CValueRule& overrides, IGenerationObserver* pProgress,
                      const CRunFileRules& rules = {}, const std::atomic<bool>* pCancel = nullptr);
