#include "generate/value_fit.h"

#include <algorithm>
#include <cmath>

#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/text.h"

void CFitTally::AddError(std::int32_t x, double value, std::int64_t nWritten) {
    if (!std::isfinite(value)) {
        return;
    }
    const double dError = std::fabs(value - static_cast<double>(nWritten));
    if (m_nFinite == 0) {
        m_dFirstValue = value;
        m_nFirstWritten = nWritten;
        m_nFirstX = x;
    } else if (m_bMonotonic && ((value >= m_dLastValue && nWritten < m_nLastWritten) ||
                                (value <= m_dLastValue && nWritten > m_nLastWritten))) {
        m_bMonotonic = false;
        m_nFirstUnorderedX = x;
    }
    if (m_nFinite == 0 || dError > m_dMaxError) {
        m_dMaxError = dError;
        m_nMaxX = x;
    }
    m_dSumSquares += dError * dError;
    m_dLastValue = value;
    m_nLastWritten = nWritten;
    ++m_nFinite;
}

void CFitTally::Append(const CFitTally& later) {
    if (m_nMisfits == 0) {
        m_nFirstMisfitX = later.m_nFirstMisfitX;
    }
    m_nCount += later.m_nCount;
    m_nMisfits += later.m_nMisfits;
    m_nOtherMisfits += later.m_nOtherMisfits;
    m_dComputedMin = std::min(m_dComputedMin, later.m_dComputedMin);
    m_dComputedMax = std::max(m_dComputedMax, later.m_dComputedMax);
    m_nWrittenMin = std::min(m_nWrittenMin, later.m_nWrittenMin);
    m_nWrittenMax = std::max(m_nWrittenMax, later.m_nWrittenMax);
    if (later.m_nFinite == 0) {
        return;
    }
    if (m_nFinite == 0) {
        m_dFirstValue = later.m_dFirstValue;
        m_nFirstWritten = later.m_nFirstWritten;
        m_nFirstX = later.m_nFirstX;
        m_bMonotonic = later.m_bMonotonic;
        m_nFirstUnorderedX = later.m_nFirstUnorderedX;
    } else if (m_bMonotonic) {
        // The pair across the two: this one's last value and the later's
        // first; then the later's own pairs.
        const double value = later.m_dFirstValue;
        const std::int64_t nWritten = later.m_nFirstWritten;
        if ((value >= m_dLastValue && nWritten < m_nLastWritten) ||
            (value <= m_dLastValue && nWritten > m_nLastWritten)) {
            m_bMonotonic = false;
            m_nFirstUnorderedX = later.m_nFirstX;
        } else if (!later.m_bMonotonic) {
            m_bMonotonic = false;
            m_nFirstUnorderedX = later.m_nFirstUnorderedX;
        }
    }
    if (m_nFinite == 0 || later.m_dMaxError > m_dMaxError) {
        m_dMaxError = later.m_dMaxError;
        m_nMaxX = later.m_nMaxX;
    }
    m_dSumSquares += later.m_dSumSquares;
    m_dLastValue = later.m_dLastValue;
    m_nLastWritten = later.m_nLastWritten;
    m_nFinite += later.m_nFinite;
}

CAccuracy CFitTally::GetAccuracy() const {
    CAccuracy accuracy;
    accuracy.nCount = m_nFinite;
    if (m_nFinite == 0) {
        return accuracy;
    }
    accuracy.dMaxError = m_dMaxError;
    accuracy.nMaxX = m_nMaxX;
    accuracy.dRmsError = std::sqrt(m_dSumSquares / static_cast<double>(m_nFinite));
    accuracy.bMonotonic = m_bMonotonic;
    accuracy.nFirstUnorderedX = m_nFirstUnorderedX;
    return accuracy;
}

std::optional<std::int32_t> CFitTally::GetFirstMisfitX() const {
    return m_nMisfits != 0 ? std::optional(m_nFirstMisfitX) : std::nullopt;
}

std::optional<double> CFitTally::GetComputedMin() const {
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMin) : std::nullopt;
}

std::optional<double> CFitTally::GetComputedMax() const {
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMax) : std::nullopt;
}

std::optional<std::int64_t> CFitTally::GetWrittenMin() const {
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMin) : std::nullopt;
}

std::optional<std::int64_t> CFitTally::GetWrittenMax() const {
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMax) : std::nullopt;
}

std::string DescribeFit(std::string_view strName, const CFitTally& tally) {
    const CSizeView& view = tally.GetView();
    const std::string strSize =
        DescribeIntegerType(view.GetRule().nDataSize, view.GetBits(), view.IsSigned());
    std::string text(strName);
    text += ": ";
    if (tally.GetMisfitCount() == 0) {
        return text + "every value fits " + strSize;
    }
    text += std::to_string(tally.GetMisfitCount()) + " of " + std::to_string(tally.GetCount());
    text += tally.GetCount() == 1 ? " value" : " values";
    text += tally.GetMisfitCount() == 1 ? " does not fit " : " do not fit ";
    text += strSize + "; first at X = " + std::to_string(*tally.GetFirstMisfitX());
    return text;
}

std::string DescribeAccuracy(const CAccuracy& accuracy) {
    if (accuracy.nCount == 0) {
        return {};
    }
    std::string text = "largest error ";
    AppendFixed(text, accuracy.dMaxError, 3);
    text += " LSB at X = " + std::to_string(accuracy.nMaxX) + ", RMS ";
    AppendFixed(text, accuracy.dRmsError, 3);
    text += " LSB, ";
    text += accuracy.bMonotonic
                ? std::string("in order")
                : "out of order at X = " + std::to_string(accuracy.nFirstUnorderedX);
    return text;
}

namespace {

// Adds every included formula's value at each X to its tally.
class CFitObserver : public CBlockObserver {
public:
    CFitObserver(CFitCheck& check, IGenerationObserver* pProgress)
        : CBlockObserver(pProgress), m_check(check) {}

    std::optional<std::size_t> OnValues(const CValueBlock& block) override {
        for (CFitCheck::CEntry& entry : m_check.entries) {
            const double* pColumn = block.Column(entry.nFormula);
            for (std::size_t i = 0; i < block.nCount; ++i) {
                entry.tally.Add(block.XAt(i), pColumn[i]);
            }
        }
        return std::nullopt;
    }

private:
    CFitCheck& m_check;
};

}  // namespace

CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings,
                      const CValueRule& overrides, IGenerationObserver* pProgress,
                      const CRunFileRules& rules, const std::atomic<bool>* pCancel) {
    CFitCheck check;
    const auto& formulas = project.m_formulas;
    for (std::size_t f = 0; f < formulas.size(); ++f) {
        if (formulas[f]->m_bIncluded) {
            check.entries.push_back(
                {formulas[f].get(), f, CFitTally(overrides.ViewOf(*formulas[f]))});
        }
    }
    CProjectSettings runSettings = settings;
    runSettings.m_nFormat = kFormatNone;  // computed at every X, written nowhere
    CFitObserver observer(check, pProgress);
    CGenerationRun run(project, runSettings, &observer);
    run.SetFileRules(rules);
    run.SetCancelFlag(pCancel);
    // Checked as the format would be written, so that the report is
    // Generate's.
    run.SetCheckedFormat(settings.m_nFormat);
    check.notice = run.Run();
    check.evaluationFailure = run.GetEvaluationFailure();
    check.bCancelled = run.WasCancelled();
    return check;
}
