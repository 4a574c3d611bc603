/*
 * Runs a project's formulae over the whole range, tallies how the values of each included one fit
 * their data size, and puts a tally into words. RunFitCheck makes the entries first, then gives
 * the run an observer that refers to them and adds to them block by block. The entries must
 * therefore all exist before the run starts, and its outcome is read after it ends.
 */
#include "generate/value_fit.h"

#include <algorithm>
#include <cmath>

#include "model/data_sizes.h"

std::optional<std::int32_t> CFitTally::GetFirstMisfitX() const {
    return m_nMisfits != 0 ? std::optional(m_nFirstMisfitX) : std::nullopt;
}

// The bounds start at plus and minus infinity, so the minimum stays above the maximum until a
// value other than NaN arrives.
std::optional<double> CFitTally::GetComputedMin() const {
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMin) : std::nullopt;
}

std::optional<double> CFitTally::GetComputedMax() const {
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMax) : std::nullopt;
}

// Without a value the fields still hold the limits of int64_t, so the count is checked as well as
// the size.
std::optional<std::int64_t> CFitTally::GetWrittenMin() const {
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMin) : std::nullopt;
}

std::optional<std::int64_t> CFitTally::GetWrittenMax() const {
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMax) : std::nullopt;
}

std::string DescribeFit(std::string_view strName, const CFitTally& tally) {
    const int nSize = tally.GetDataSize();
    // A code that names no size gets no article: "data size 7", not "a data size 7".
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
    // The optional holds an X here, since a tally without misfits has returned above.
    text += strSize + "; first at X = " + std::to_string(*tally.GetFirstMisfitX());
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
            // Columns go by list index, not by position among the entries: with the second of
            // three formulae excluded, the entries read columns 0 and 2.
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

CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings, bool bUnsigned,
                      IGenerationObserver* pProgress, const CRunFileRules& rules,
                      const std::atomic<bool>* pCancel) {
    CFitCheck check;
    const auto& formulas = project.m_formulas;
    for (std::size_t f = 0; f < formulas.size(); ++f) {
        if (formulas[f]->m_bIncluded) {
            // The entry borrows the formula from the project, so the project must keep it for as
            // long as the result uses the pointer.
            check.entries.push_back(
                {formulas[f].get(), f, CFitTally(formulas[f]->m_nDataSize, bUnsigned)});
        }
    }
    // A copy, so that the caller's format survives for SetCheckedFormat below.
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
