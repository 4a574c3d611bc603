#include "generate/generation_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "expr/functions.h"
#include "format/format_table.h"
#include "format/x_range.h"
#include "generate/chunk_evaluator.h"
#include "generate/input_files.h"
#include "generate/ordered_pipeline.h"
#include "generate/processors.h"
#include "generate/run_failure.h"
#include "generate/run_progress.h"
#include "generate/run_sizing.h"
#include "generate/value_rows.h"
#include "generate/worker_pool.h"
#include "model/text.h"

// A run splits its X into chunks. Worker threads evaluate chunks into memory
// and have the format encode them (chunk_evaluator.h), at most a fixed number
// at once, and the calling thread commits them in X order: it hands them to
// the format, moves the formulae's m_dValue on, and tells the observer. The
// first chunk that fails is committed up to the X before its failure and is
// the last. A project whose chunks depend on the one before (a formula that
// reads another's previous value, an input file that must be read forward)
// and a run with one thread go through the same code with one chunk at a
// time, made on the calling thread.

namespace {

// The most X of one block: its lanes are meant to stay in the cache.
constexpr std::size_t kMaxBlockX = std::size_t{1} << 16;

// One run's state, from the checks to the closing of the files. Every file it
// opens belongs to a member that closes it when the run ends, on every way
// out.
class CRunner {
public:
    CRunner(CProject& project, const CProjectSettings& settings, IGenerationObserver* pObserver,
            const CRunParallelism& parallelism, const std::atomic<bool>* pCancel,
            const CRunFileRules& rules, IOutputFormat& format, const IOutputFormat* pChecked)
        : m_project(project),
          m_settings(settings),
          m_pObserver(pObserver),
          m_parallelism(parallelism),
          m_pCancel(pCancel),
          m_rules(rules),
          m_format(format),
          m_pChecked(pChecked),
          m_nStart(ConvertRangeText(settings.m_strRangeStart)),
          m_nEnd(ConvertRangeText(settings.m_strRangeEnd)),
          m_nStep(ConvertRangeText(settings.m_strRangeStep)),
          m_values(pObserver != nullptr ? pObserver->TakesValues()
                                        : IGenerationObserver::EValues::None),
          m_inputs(project, rules.bStreamInputs, pCancel),
          m_progress(pObserver, m_nStart, m_nEnd, m_nStep) {}

    std::optional<CNotice> Run();
    bool WasCancelled() const { return m_bCancelled; }
    std::int32_t GetCancelledX() const { return m_nCancelledX; }
    bool OutputIncomplete() const { return m_bOutputIncomplete; }
    // The misfits of a run through the whole range, by each formula's rule;
    // none after the observer ended it early.
    std::vector<CFormulaMisfits> TakeMisfits() const;
    const std::optional<CEvaluationFailure>& GetEvaluationFailure() const {
        return m_evaluationFailure;
    }

private:
    void CheckRange();
    std::optional<CNotice> CheckTargets();
    std::optional<CNotice> OpenFiles();
    std::optional<CNotice> Finish();
    bool Cancel(std::uint64_t k);
    void RunChunks();
    CRunSizes SizeChunks(const CRunPlan& plan, std::uint64_t nCount) const;
    // The threads the run may use, the calling one included.
    unsigned RunThreads() const {
        return m_parallelism.nThreads == 0 ? AvailableProcessors() : m_parallelism.nThreads;
    }
    bool Commit(CChunk& chunk);
    bool CommitEachX(CChunk& chunk);
    CTaken Take(const CChunk& chunk, std::size_t nBegin, std::size_t nEnd);
    void ReportFrameNotOpened(const std::string& strText, std::uint64_t k);
    std::optional<std::size_t> HandOver(const CChunk& chunk, std::size_t nBegin, std::size_t n);
    // Stores a row of values (by list index) into the formulae's m_dValue,
    // up to list index nLast.
    void StoreValues(const double* row, std::size_t nLast = CRunPlan::kNone);
    // Stores the values of the chunk's complete X i.
    void StoreValues(const CChunk& chunk, std::size_t i);
    void ReportFailure(const CChunk& chunk);
    void TakeReadFailure(const CChunk& chunk);
    // Adds the misfits of a chunk whose complete X were all written.
    void AddMisfits(const CChunk& chunk);
    bool IsCancelled() const {
        return m_pCancel != nullptr && m_pCancel->load(std::memory_order_relaxed);
    }
    std::string BuildCalculationReport() const;

    CProject& m_project;
    const CProjectSettings& m_settings;
    IGenerationObserver* m_pObserver;
    const CRunParallelism m_parallelism;
    const std::atomic<bool>* m_pCancel;
    const CRunFileRules& m_rules;
    IOutputFormat& m_format;
    const IOutputFormat* m_pChecked;  // a format whose checks apply too
    const std::int32_t m_nStart;
    const std::int32_t m_nEnd;
    const std::int32_t m_nStep;
    const IGenerationObserver::EValues m_values;
    CInputFiles m_inputs;
    CRunProgress m_progress;
    std::unique_ptr<CRunPlan> m_pPlan;
    std::unique_ptr<CReadFiles> m_pReadFiles;

    // The formula processed last and the X at which that happened; named by
    // the calculation error report.
    const CFormula* m_pFailing = nullptr;
    std::int32_t m_nFailingX = 0;
    // An output that could not be written: the text of the File Error box.
    std::string m_strFileFailure;
    bool m_bCancelled = false;
    std::int32_t m_nCancelledX = 0;
    bool m_bOutputIncomplete = false;
    std::vector<CFormulaMisfits> m_misfits;  // by position in the plan's misfitViews
    bool m_bStopped = false;                 // the observer ended the run early
    std::optional<CEvaluationFailure> m_evaluationFailure;
};

std::optional<CNotice> CRunner::Run() {
    m_project.m_bError = false;
    if (m_project.GetIncludedCount() == 0) {
        return MakeWarning("Inclusion Error...",
                           "There are no formulae included for output! I can't generate anything!");
    }
    CheckRange();
    if (m_project.m_bError) {
        return MakeWarning("Range Error...", m_project.m_strError);
    }
    m_format.SetCancelFlag(m_pCancel);
    if (std::optional<CNotice> box = CheckTargets()) {
        m_project.ReportError(box->strText);
        return box;
    }
    if (std::optional<CNotice> box = OpenFiles()) {
        return box;
    }
    {
        // Parsing computes calls of constants, long power loops included.
        const CFunctionCancelScope cancelScope(m_pCancel);
        RunChunks();
    }
    m_inputs.CloseInputFiles();
    return Finish();
}

// Before anything is opened: names that the system cannot take, and what
// the format refuses to write (a file the run reads among them).
std::optional<CNotice> CRunner::CheckTargets() {
    if (std::optional<CNotice> box = m_format.CheckNames()) {
        return box;
    }
    if (std::optional<CNotice> box = CheckInputFileNames(m_project, m_settings.m_strOutputFile)) {
        return box;
    }
    m_pReadFiles = std::make_unique<CReadFiles>(m_project, m_rules.strProjectPath);
    return m_format.CheckTargets(*m_pReadFiles);
}

// Whether the output can be written is settled before the input files are
// opened, so its message comes first; it is begun only once they are open,
// so a file error leaves it as it was.
std::optional<CNotice> CRunner::OpenFiles() {
    if (const std::string strFailure = m_format.CheckOpen(); !strFailure.empty()) {
        m_project.ReportError(strFailure);
    }
    m_inputs.OpenInputFiles();
    if (!m_project.m_bError) {
        if (const std::string strFailure = m_format.Open(); !strFailure.empty()) {
            m_project.ReportError(strFailure);
        }
    }
    if (!m_project.m_bError) {
        return std::nullopt;
    }
    m_format.Finish(IOutputFormat::EFinish::Discard);
    m_inputs.CloseInputFiles();
    m_project.m_strError += "\n" + m_settings.m_strOutputFile;
    return MakeWarning(kFileErrorCaption, m_project.m_strError);
}

// What was written takes the output's place only when the run ended well;
// an interrupted or failed run leaves what was there.
std::optional<CNotice> CRunner::Finish() {
    using EFinish = IOutputFormat::EFinish;
    const bool bWell = !m_bCancelled && m_strFileFailure.empty() && !m_project.m_bError;
    std::string strFailure = m_format.Finish(bWell ? EFinish::Keep : EFinish::Discard);
    if (bWell && m_format.FinishCancelled()) {
        // Cancelled while the end of the file was written: nothing of the
        // run is kept, from its first X on.
        Cancel(0);
    }
    if (!bWell || m_bCancelled || !strFailure.empty()) {
        m_bOutputIncomplete = m_format.WritesInPlace();
    }
    if (m_bCancelled) {
        m_evaluationFailure.reset();
        return std::nullopt;
    }
    if (strFailure.empty()) {
        strFailure = m_strFileFailure;
    }
    // Lost output outweighs a calculation error: the file on disk is not
    // what the report would describe.
    if (!strFailure.empty()) {
        m_evaluationFailure.reset();
        m_project.ReportError(strFailure);
        return MakeWarning(kFileErrorCaption, strFailure);
    }
    if (m_project.m_bError) {
        return MakeWarning("Calculation error...", BuildCalculationReport());
    }
    return std::nullopt;
}

// The run stops before run index k, keeping nothing of it.
bool CRunner::Cancel(std::uint64_t k) {
    m_bCancelled = true;
    m_nCancelledX = m_pPlan->XAt(k);
    return false;
}

// Every check that applies replaces the message: the last one is shown.
void CRunner::CheckRange() {
    if (const std::string strError = DescribeRangeError({m_nStart, m_nEnd, m_nStep});
        !strError.empty()) {
        m_project.ReportError(strError);
    }
}

// X runs from the start while it is short of the end, never reaching it;
// every X of the run is therefore a 32-bit number. The range passed its
// checks, so it holds X.
void CRunner::RunChunks() {
    const std::uint64_t nCount = CountRangeX(m_settings);

    using EValues = IGenerationObserver::EValues;
    std::optional<CFormulaRefusal> refusal = m_format.RefusedFormula();
    if (!refusal && m_pChecked != nullptr) {
        refusal = m_pChecked->RefusedFormula();
    }
    m_pPlan = std::make_unique<CRunPlan>(m_project, m_settings, m_inputs, m_format, refusal);
    CRunPlan& plan = *m_pPlan;
    plan.pCancel = m_pCancel;
    plan.CountMisfits();
    plan.bEnds = m_values != EValues::None || m_format.TakesEachX();
    plan.bKeepValues = plan.bEnds || m_format.KeepsValues();
    plan.bRowText = m_values == EValues::RowText;
    plan.PlanLanes();
    const CRunSizes sizes = SizeChunks(plan, nCount);
    const std::size_t nChunkX = sizes.nChunkX;
    plan.nBlockX = sizes.nBlockX;
    for (std::size_t m = 0; m < plan.misfitViews.size(); ++m) {
        m_misfits.push_back({plan.misfitFormulae[m / 2], 0, 0, !plan.misfitViews[m].IsSigned()});
    }
    const std::size_t nChunks = static_cast<std::size_t>((nCount + nChunkX - 1) / nChunkX);
    // The calling thread makes chunks too, between its commits: the workers
    // are the threads besides it, and a run of one chunk has none.
    const auto nMakers = static_cast<unsigned>(std::min<std::size_t>(sizes.nWorkers, nChunks));
    const unsigned nWorkers = nMakers <= 1 ? 0u : nMakers - 1;
    // A thread of the format's own (the frames' supply of files) would take
    // the one processor from the run.
    m_format.AllowThreadOfItsOwn(RunThreads() > 1);
    // Each maker's evaluator is made by the maker, when it first makes a
    // chunk: where there is no memory for it, the pipeline goes on with
    // fewer makers.
    std::vector<std::unique_ptr<CChunkEvaluator>> evaluators(nWorkers + 1);

    // The run's own pool, when it is given none, starts threads only when
    // the pipeline has workers, and joins them when the run ends.
    std::optional<CWorkerPool> ownPool;
    if (m_parallelism.pPool == nullptr) {
        ownPool.emplace();
    }
    CWorkerPool& pool = m_parallelism.pPool != nullptr ? *m_parallelism.pPool : *ownPool;
    COrderedPipeline<CChunk> pipeline(nWorkers, 2 * (static_cast<std::size_t>(nWorkers) + 1) + 1);
    // Short of memory, the calling thread goes on alone: the workers'
    // evaluators go, and the threads of the run's own pool with their stacks.
    pipeline.SetRelease([&] {
        for (unsigned w = 0; w < nWorkers; ++w) {
            evaluators[w].reset();
        }
        ownPool.reset();
    });
    pipeline.Run(
        pool, nChunks,
        [&](unsigned nWorker, std::size_t nChunk, CChunk& chunk) {
            chunk.nFirst = static_cast<std::uint64_t>(nChunk) * nChunkX;
            chunk.nCount =
                static_cast<std::size_t>(std::min<std::uint64_t>(nChunkX, nCount - chunk.nFirst));
            if (!evaluators[nWorker]) {
                evaluators[nWorker] = std::make_unique<CChunkEvaluator>(plan);
            }
            return evaluators[nWorker]->Make(chunk);
        },
        [&](std::size_t, CChunk& chunk) { return Commit(chunk); });
}

// The blocks, chunks and workers of the run, within the memory budget of a
// run whatever the count of formulae and threads.
CRunSizes CRunner::SizeChunks(const CRunPlan& plan, std::uint64_t nCount) const {
    using EValues = IGenerationObserver::EValues;
    const std::size_t nFormulas = m_project.m_formulas.size();
    CRunShape shape;
    shape.nFormulas = nFormulas;
    for (const CProgram& program : plan.programs) {
        shape.nStackHeight = std::max(shape.nStackHeight, program.GetStackHeight());
    }
    shape.nBytesPerX = m_format.EstimateBytesPerX() + 1 +
                       (plan.bKeepValues ? sizeof(double) * nFormulas : 0) +
                       (m_values == EValues::RowText ? EstimateValueRowBytes(nFormulas) : 0);
    shape.nCount = nCount;
    shape.nBlockX = std::clamp<std::size_t>(m_parallelism.nBlockX, 1, kMaxBlockX);
    shape.nChunkX = m_parallelism.nChunkX;
    const bool bStream = !m_inputs.CanReadAnywhere();
    if (!plan.bReadsEarlier && !bStream) {
        // Every thread makes chunks, the calling one included.
        shape.nWorkers = RunThreads() <= 1 ? 0 : RunThreads();
    }
    CRunSizes sizes = SizeRun(shape);
    if (bStream && m_parallelism.nChunkX == 0) {
        // A stream is read a chunk ahead of its evaluation: one block at a
        // time, so that the values of a slow writer are written, and a
        // failure is reported, without waiting for a large chunk of items.
        sizes.nChunkX = sizes.nBlockX;
    }
    // A run shorter than a chunk is one chunk of its own length: nothing is
    // sized beyond what it needs.
    sizes.nChunkX = static_cast<std::size_t>(
        std::min<std::uint64_t>(sizes.nChunkX, std::max<std::uint64_t>(nCount, 1)));
    sizes.nBlockX = std::min(sizes.nBlockX, sizes.nChunkX);
    return sizes;
}

CTaken CRunner::Take(const CChunk& chunk, std::size_t nBegin, std::size_t nEnd) {
    return m_format.Take({chunk.encoded, chunk.values.empty() ? nullptr : chunk.values.data(),
                          chunk.nCount, chunk.nFirst, nBegin, nEnd});
}

bool CRunner::Commit(CChunk& chunk) {
    if (IsCancelled() || chunk.bCancelled) {
        return Cancel(chunk.nFirst);
    }
    if (m_format.TakesEachX()) {
        return CommitEachX(chunk);
    }
    // When the observer ends the run after one of the X, nothing after it is
    // written.
    const std::optional<std::size_t> nLast = HandOver(chunk, 0, chunk.nComplete);
    const std::size_t nEnd = nLast ? *nLast + 1 : chunk.nComplete;
    if (nEnd > 0) {
        const CTaken taken = Take(chunk, 0, nEnd);
        if (taken.status != CTaken::EStatus::Taken) {
            m_strFileFailure = taken.strText;
        }
    }
    if (nLast) {
        // The misfits of a part of the range are none to tell.
        m_bStopped = true;
        return false;
    }
    AddMisfits(chunk);
    m_progress.ReportUpTo(chunk.nFirst + chunk.nComplete + (chunk.bFailed ? 1 : 0));
    if (chunk.nComplete > 0) {
        StoreValues(chunk.lastRow.data());
    }
    if (chunk.bFailed) {
        ReportFailure(chunk);
        return false;
    }
    TakeReadFailure(chunk);
    return m_strFileFailure.empty();
}

// A read of an input file that failed after the chunk's complete X ends the
// run with a File Error box, unless writing failed before.
void CRunner::TakeReadFailure(const CChunk& chunk) {
    if (!chunk.bFailed && !chunk.strReadFailure.empty() && m_strFileFailure.empty()) {
        m_strFileFailure = chunk.strReadFailure + "\n" + m_settings.m_strOutputFile;
    }
}

// Hands the chunk's complete X nBegin to nBegin + n - 1 to the observer, as
// it takes them. When it ends the run after one of them, the progress and
// the formulae are left at that X, and its index in the chunk is returned.
std::optional<std::size_t> CRunner::HandOver(const CChunk& chunk, std::size_t nBegin,
                                             std::size_t n) {
    using EValues = IGenerationObserver::EValues;
    std::optional<std::size_t> nLast;
    if (m_values == EValues::EachX) {
        for (std::size_t i = nBegin; i < nBegin + n && !nLast; ++i) {
            m_progress.ReportUpTo(chunk.nFirst + i + 1);
            StoreValues(chunk, i);
            if (!m_pObserver->OnEndOfX(m_pPlan->XAt(chunk.nFirst + i), m_project)) {
                nLast = i;
            }
        }
        return nLast;
    }
    if ((m_values != EValues::Blocks && m_values != EValues::RowText) || n == 0) {
        return std::nullopt;
    }
    CValueBlock block;
    block.nFirst = chunk.nFirst + nBegin;
    block.nCount = n;
    block.nStart = m_nStart;
    block.nStep = m_nStep;
    block.pValues = chunk.values.data() + nBegin;
    block.nStride = chunk.nCount;
    if (m_values == EValues::RowText) {
        block.rowText = chunk.rowText;
        block.nRowsBegin = nBegin == 0 ? 0 : chunk.rowEnds[nBegin - 1];
        block.pRowEnds = chunk.rowEnds.data() + nBegin;
    }
    if (const std::optional<std::size_t> nAnswer = m_pObserver->OnValues(block)) {
        nLast = nBegin + std::min(*nAnswer, n - 1);
        m_progress.ReportUpTo(chunk.nFirst + *nLast + 1);
        StoreValues(chunk, *nLast);
    }
    return nLast;
}

// A format that takes each X on its own makes its files in X order, each
// before the formulae of its X are processed: a file that cannot be made
// stops the run with no later one made. The failing X's file is made too,
// with what its X wrote up to the failure.
bool CRunner::CommitEachX(CChunk& chunk) {
    using EStatus = CTaken::EStatus;
    const std::size_t nTaken = chunk.nComplete + (chunk.bFailed ? 1 : 0);
    for (std::size_t i = 0; i < nTaken; ++i) {
        const std::uint64_t k = chunk.nFirst + i;
        if (IsCancelled()) {
            return Cancel(k);
        }
        const CTaken taken =
            i < chunk.nComplete || chunk.bFailedXEncoded ? Take(chunk, i, i + 1) : CTaken{};
        if (taken.status == EStatus::Refused) {
            m_strFileFailure = taken.strText;
            return false;
        }
        if (taken.status == EStatus::FrameNotOpened) {
            ReportFrameNotOpened(taken.strText, k);
            return false;
        }
        m_progress.ReportUpTo(k + 1);
        if (i == chunk.nComplete) {
            ReportFailure(chunk);
        } else {
            StoreValues(chunk, i);
        }
        if (taken.status == EStatus::WriteFailed) {
            m_strFileFailure = taken.strText;
            return false;
        }
        if (i < chunk.nComplete && HandOver(chunk, i, 1)) {
            return false;
        }
    }
    TakeReadFailure(chunk);
    return !chunk.bFailed && m_strFileFailure.empty();
}

void CRunner::AddMisfits(const CChunk& chunk) {
    for (std::size_t m = 0; m < m_misfits.size(); ++m) {
        if (m_misfits[m].nCount == 0 && chunk.misfitCounts[m] != 0) {
            m_misfits[m].nFirstX = m_pPlan->XAt(chunk.nFirst + chunk.firstMisfits[m]);
        }
        m_misfits[m].nCount += chunk.misfitCounts[m];
    }
}

std::vector<CFormulaMisfits> CRunner::TakeMisfits() const {
    std::vector<CFormulaMisfits> misfits;
    if (m_bStopped) {
        return misfits;
    }
    for (std::size_t m = 0; m + 1 < m_misfits.size(); m += 2) {
        misfits.push_back(m_misfits[m]);
        misfits.back().nOtherCount = m_misfits[m + 1].nCount;
    }
    return misfits;
}

// The report names the formula processed last, at the X before; at the
// first X no formula has been processed: it names none and gives the X of
// the file.
void CRunner::ReportFrameNotOpened(const std::string& strText, std::uint64_t k) {
    m_project.ReportError(strText);
    if (k == 0) {
        m_nFailingX = m_pPlan->XAt(k);
    } else {
        m_pFailing = m_project.m_formulas.back().get();
        m_nFailingX = m_pPlan->XAt(k - 1);
    }
}

void CRunner::StoreValues(const CChunk& chunk, std::size_t i) {
    const auto& formulas = m_project.m_formulas;
    for (std::size_t f = 0; f < formulas.size(); ++f) {
        formulas[f]->m_dValue = chunk.ValueAt(f, i);
    }
}

void CRunner::StoreValues(const double* row, std::size_t nLast) {
    const auto& formulas = m_project.m_formulas;
    const std::size_t nEnd = nLast == CRunPlan::kNone ? formulas.size() : nLast + 1;
    for (std::size_t f = 0; f < nEnd; ++f) {
        formulas[f]->m_dValue = row[f];
    }
}

// The failing formula holds the value its evaluation gave, those before it
// in the list their values at the failing X; those after it keep the X
// before.
void CRunner::ReportFailure(const CChunk& chunk) {
    StoreValues(chunk.failRow.data(), chunk.nFailFormula);
    m_pFailing = m_project.m_formulas[chunk.nFailFormula].get();
    m_nFailingX = m_pPlan->XAt(chunk.nFirst + chunk.nComplete);
    m_project.ReportError(chunk.strFailMessage);
    m_evaluationFailure = chunk.evaluationFailure;
}

std::string CRunner::BuildCalculationReport() const {
    std::string strText =
        "An error has occured during the calculation of a formula. Details...\n\n------  "
        "Formula:  '";
    if (m_pFailing != nullptr) {
        strText += m_pFailing->m_strName;
    }
    strText += "'  ------\n" + m_project.m_strError +
               "\n\nX = " + FormatFixed(static_cast<double>(m_nFailingX), 6);
    if (m_pFailing == nullptr) {
        return strText;
    }
    for (const auto& pFormula : m_project.m_formulas) {
        if (pFormula->m_nId < m_pFailing->m_nId) {
            strText += "\n" + pFormula->m_strName + " = " + FormatFixed(pFormula->m_dValue, 6);
        }
    }
    return strText;
}

}  // namespace

CGenerationRun::CGenerationRun(CProject& project, const CProjectSettings& settings,
                               IGenerationObserver* pObserver)
    : m_project(project), m_settings(settings), m_pObserver(pObserver) {}

std::optional<CNotice> CGenerationRun::Run() {
    m_bCancelled = false;
    m_bOutputIncomplete = false;
    m_misfits.clear();
    m_evaluationFailure.reset();
    try {
        std::unique_ptr<IOutputFormat> pFormat = std::move(m_pFormat);
        if (pFormat == nullptr) {
            pFormat = MakeListedFormat({m_project, m_settings});
        }
        CProjectSettings checkedSettings = m_settings;
        checkedSettings.m_nFormat = m_nCheckedFormat;
        const std::unique_ptr<IOutputFormat> pChecked =
            m_nCheckedFormat != kFormatNone ? MakeListedFormat({m_project, checkedSettings})
                                            : nullptr;
        CRunner runner(m_project, m_settings, m_pObserver, m_parallelism, m_pCancel, m_rules,
                       *pFormat, pChecked.get());
        std::optional<CNotice> notice = runner.Run();
        m_bCancelled = runner.WasCancelled();
        m_nCancelledX = runner.GetCancelledX();
        m_bOutputIncomplete = runner.OutputIncomplete();
        if (!notice && !m_bCancelled) {
            m_misfits = runner.TakeMisfits();
        }
        m_evaluationFailure = runner.GetEvaluationFailure();
        return notice;
    } catch (...) {
        // The runner and the format are gone: every file they opened is
        // closed, and every temporary file removed.
        const std::string strText = DescribeInternalFailure(std::current_exception());
        m_project.ReportError(strText);
        return MakeWarning(kGenerationErrorCaption, strText);
    }
}
