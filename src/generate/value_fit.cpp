#include "generate/value_fit.h"

#include <algorithm>
#include <cmath>

#include "generate/encoders.h"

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

std::optional<std::int64_t> WrittenValue(double value, int nDataSize, bool bUnsigned) {
    const int nBits = 8 * DataSizeBytes(nDataSize);
    if (nBits == 0) {
        return std::nullopt;
    }
    const std::uint64_t nMask = (std::uint64_t{1} << nBits) - 1;
    const std::uint64_t nBitsWritten = ValueToLowBits(value) & nMask;
    const std::uint64_t nSignBit = std::uint64_t{1} << (nBits - 1);
    if (!bUnsigned && (nBitsWritten & nSignBit) != 0) {
        return static_cast<std::int64_t>(nBitsWritten) - static_cast<std::int64_t>(nMask) - 1;
    }
    return static_cast<std::int64_t>(nBitsWritten);
}

bool ValueFits(double value, int nDataSize, bool bUnsigned) {
    const std::optional<std::int64_t> written = WrittenValue(value, nDataSize, bUnsigned);
    if (!written || !std::isfinite(value)) {
        return false;
    }
    // Written values are at most 2^32 in size, exact as doubles.
    return static_cast<double>(*written) == std::trunc(value);
}

std::int64_t SaturatedValue(double value, int nDataSize, bool bUnsigned) {
    const std::optional<CSizeLimits> limits = DataSizeLimits(nDataSize, bUnsigned);
    if (!limits || std::isnan(value)) {
        return 0;
    }
    const double dTruncated = std::trunc(value);
    if (dTruncated <= static_cast<double>(limits->nMin)) {
        return limits->nMin;
    }
    if (dTruncated >= static_cast<double>(limits->nMax)) {
        return limits->nMax;
    }
    return static_cast<std::int64_t>(dTruncated);
}

std::string DataSizeName(int nDataSize) {
    switch (nDataSize) {
        case 0:
            return "byte";
        case 1:
            return "word";
        case 2:
            return "double word";
        default:
            return "data size " + std::to_string(nDataSize);
    }
}

void CFitTally::Add(std::int32_t x, double value) {
    ++m_nCount;
    if (!std::isnan(value)) {
        m_dComputedMin = m_dComputedMin ? std::min(*m_dComputedMin, value) : value;
        m_dComputedMax = m_dComputedMax ? std::max(*m_dComputedMax, value) : value;
    }
    if (const std::optional<std::int64_t> written = WrittenValue(value, m_nDataSize, m_bUnsigned)) {
        m_nWrittenMin = m_nWrittenMin ? std::min(*m_nWrittenMin, *written) : *written;
        m_nWrittenMax = m_nWrittenMax ? std::max(*m_nWrittenMax, *written) : *written;
    }
    if (!ValueFits(value, m_nDataSize, m_bUnsigned)) {
        if (m_nMisfits == 0) {
            m_nFirstMisfitX = x;
        }
        ++m_nMisfits;
    }
}

std::string DescribeFit(std::string_view strName, const CFitTally& tally) {
    const int nSize = tally.GetDataSize();
    const std::string strSize =
        DataSizeBytes(nSize) != 0 ? "a " + DataSizeName(nSize) : DataSizeName(nSize);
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

namespace {

// Adds every included formula's value at each X to its tally.
class CFitObserver : public IGenerationObserver {
public:
    CFitObserver(CFitCheck& check, IGenerationObserver* pProgress)
        : m_check(check), m_pProgress(pProgress) {}

    void OnProgressPosition(int nPosition) override {
        if (m_pProgress) {
            m_pProgress->OnProgressPosition(nPosition);
        }
    }
    void OnProgressText(const std::string& strText) override {
        if (m_pProgress) {
            m_pProgress->OnProgressText(strText);
        }
    }
    bool OnEndOfX(std::int32_t x, const CProject& project) override {
        (void)project;
        for (CFitCheck::CEntry& entry : m_check.entries) {
            entry.tally.Add(x, entry.pFormula->m_dValue);
        }
        return true;
    }

private:
    CFitCheck& m_check;
    IGenerationObserver* m_pProgress;
};

}  // namespace

CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings, bool bUnsigned,
                      IGenerationObserver* pProgress) {
    CFitCheck check;
    for (const auto& pFormula : project.m_formulas) {
        if (pFormula->m_bIncluded) {
            check.entries.push_back({pFormula.get(), CFitTally(pFormula->m_nDataSize, bUnsigned)});
        }
    }
    CProjectSettings runSettings = settings;
    runSettings.m_nFormat = kFormatNone;  // computed at every X, written nowhere
    CFitObserver observer(check, pProgress);
    check.notice = CGenerationRun(project, runSettings, &observer).Run();
    return check;
}
