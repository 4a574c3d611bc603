#include "generate/value_series.h"

#include "model/text.h"

namespace {

class CCollector : public CBlockObserver {
public:
    CCollector(CValueSeries& series, IGenerationObserver* pProgress)
        : CBlockObserver(pProgress), m_series(series) {}

    std::optional<std::size_t> OnValues(const CValueBlock& block) override {
        for (std::size_t f = 0; f < m_series.columns.size(); ++f) {
            const double* pColumn = block.Column(f);
            m_series.columns[f].insert(m_series.columns[f].end(), pColumn, pColumn + block.nCount);
        }
        return std::nullopt;
    }

private:
    CValueSeries& m_series;
};

}  // namespace

CCollectResult CollectValues(CProject& project, const CProjectSettings& settings,
                             const CCollectOptions& options) {
    CCollectResult result;
    result.series.nStart = ConvertRangeText(settings.m_strRangeStart);
    result.series.nStep = ConvertRangeText(settings.m_strRangeStep);
    const std::uint64_t nCount = CountRangeX(settings);
    const std::uint64_t nFormulae = project.m_formulas.size();
    if (nFormulae != 0 && nCount > options.nMaxValues / nFormulae) {
        result.bTooMany = true;
        result.nValuesNeeded = nCount * nFormulae;
        return result;
    }
    result.series.columns.resize(project.m_formulas.size());
    // Room for the whole range at once, when that is a sane amount; beyond
    // it the columns grow as the run goes.
    constexpr std::uint64_t kMaxReserved = std::uint64_t{1} << 26;
    if (nCount * nFormulae <= kMaxReserved) {
        for (std::vector<double>& column : result.series.columns) {
            column.reserve(nCount);
        }
    }
    CProjectSettings runSettings = settings;
    runSettings.m_nFormat = kFormatNone;  // computed at every X, written nowhere
    CCollector collector(result.series, options.pProgress);
    CGenerationRun run(project, runSettings, &collector);
    // The run looks at the flag between blocks of X, so that a cancelled
    // run ends without computing the rest of a chunk.
    run.SetCancelFlag(options.pCancel);
    run.SetCheckedFormat(options.nCheckedFormat);
    CRunParallelism parallelism;
    parallelism.pPool = options.pPool;
    run.SetParallelism(parallelism);
    result.notice = run.Run();
    result.bCancelled = run.WasCancelled();
    return result;
}
