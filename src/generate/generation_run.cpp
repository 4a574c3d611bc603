#include "generate/generation_run.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "expr/functions.h"
#include "generate/block_encoder.h"
#include "generate/chunk_evaluator.h"
#include "generate/encoders.h"
#include "generate/file_names.h"
#include "generate/input_files.h"
#include "generate/ordered_pipeline.h"
#include "generate/processors.h"
#include "generate/read_files.h"
#include "generate/run_output.h"
#include "model/text.h"

// A run splits its X into chunks. Worker threads evaluate and encode chunks
// into memory (chunk_evaluator.h), at most a fixed number at once, and the
// calling thread commits them in X order: it writes their bytes or creates
// their frame files, moves the formulae's m_dValue on, and tells the
// observer. The first chunk that fails is committed up to its failure and is
// the last. A project whose chunks depend on the one before (a formula that
// reads another's previous value, an input file that must be read forward)
// and a run with one thread go through the same code with one chunk at a
// time, made on the calling thread.

namespace {

// About how many bytes one chunk holds.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kMaxBlocksPerChunk = 256;

// The progress of a run by the X done: r = (X - start) * 10000 / (end -
// start), computed exactly. The observer hears every position the
// sequential run reaches, once, and the percentage whenever it changes.
class CProgress {
public:
    CProgress(IGenerationObserver* pObserver, std::int64_t nStart, std::int64_t nEnd,
              std::int64_t nStep)
        : m_pObserver(pObserver),
          m_nStep(nStep < 0 ? -nStep : nStep),
          m_nSpan(nEnd > nStart ? nEnd - nStart : nStart - nEnd) {}

    // Reports the X before run index nEnd. X - start is k steps, and k *
    // |step| is below |end - start|, which is below 2^32: no product here
    // overflows.
    void ReportUpTo(std::uint64_t nEnd) {
        if (m_pObserver == nullptr) {
            return;
        }
        while (m_nNext < nEnd) {
            const auto k = static_cast<std::int64_t>(m_nNext);
            const std::int64_t nPosition = k * m_nStep * 10000 / m_nSpan;
            m_pObserver->OnProgressPosition(static_cast<int>(nPosition));
            const std::int64_t nPercent = nPosition / 100;
            if (nPercent != m_nLastPercent) {
                m_nLastPercent = nPercent;
                m_pObserver->OnProgressText(std::to_string(nPercent) + "%");
            }
            // The first X at which the position moves past this one.
            const std::int64_t nUnit = m_nStep * 10000;
            m_nNext = static_cast<std::uint64_t>(((nPosition + 1) * m_nSpan + nUnit - 1) / nUnit);
        }
    }

private:
    IGenerationObserver* m_pObserver;
    std::int64_t m_nStep;
    std::int64_t m_nSpan;
    std::uint64_t m_nNext = 0;
    std::int64_t m_nLastPercent = -1;
};

// One run's state, from the checks to the closing of the files. Every file it
// opens belongs to a member that closes it when the run ends, on every way
// out.
class CRunner {
public:
    CRunner(CProject& project, const CProjectSettings& settings, IGenerationObserver* pObserver,
            const CRunParallelism& parallelism, const std::atomic<bool>* pCancel,
            const CRunFileRules& rules, int nCheckedFormat)
        : m_project(project),
          m_settings(settings),
          m_pObserver(pObserver),
          m_parallelism(parallelism),
          m_pCancel(pCancel),
          m_rules(rules),
          m_nFormat(settings.m_nFormat),
          m_nStart(ConvertRangeText(settings.m_strRangeStart)),
          m_nEnd(ConvertRangeText(settings.m_strRangeEnd)),
          m_nStep(ConvertRangeText(settings.m_strRangeStep)),
          m_nCheckedFormat(nCheckedFormat),
          m_values(pObserver != nullptr ? pObserver->TakesValues()
                                        : IGenerationObserver::EValues::None),
          m_inputs(project, rules.bStreamInputs, pCancel),
          m_progress(pObserver, m_nStart, m_nEnd, m_nStep) {}

    std::optional<CNotice> Run();
    bool WasCancelled() const { return m_bCancelled; }
    std::int32_t GetCancelledX() const { return m_nCancelledX; }
    bool OutputIncomplete() const { return m_bOutputIncomplete; }
    // The misfits of a run through the whole range, in the reading of each
    // formula that leaves fewer; none after the observer ended it early.
    std::vector<CFormulaMisfits> TakeMisfits() const;
    const std::optional<CEvaluationFailure>& GetEvaluationFailure() const {
        return m_evaluationFailure;
    }

private:
    void CheckRange();
    std::optional<CNotice> CheckOutputNames();
    std::optional<CNotice> OpenFiles();
    std::optional<CNotice> Finish();
    bool Cancel(std::uint64_t k);
    bool OpensSingleFile() const { return m_nFormat >= kFormatRaw && m_nFormat <= kFormatAsmLf; }
    void RunChunks();
    bool Commit(CChunk& chunk);
    bool CommitFrames(CChunk& chunk);
    std::optional<std::size_t> HandOver(const CChunk& chunk, std::size_t nBegin, std::size_t n);
    // Stores a row of values (by list index) into the formulae's m_dValue,
    // up to list index nLast.
    void StoreValues(const double* row, std::size_t nLast = CRunPlan::kNone);
    // Stores the values of the chunk's complete X i.
    void StoreValues(const CChunk& chunk, std::size_t i);
    void ReportFailure(const CChunk& chunk);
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
    const int m_nFormat;
    const std::int32_t m_nStart;
    const std::int32_t m_nEnd;
    const std::int32_t m_nStep;
    const int m_nCheckedFormat;
    const IGenerationObserver::EValues m_values;
    // Declared before the output so that the input files close last.
    CInputFiles m_inputs;
    CRunOutput m_output;
    CProgress m_progress;
    std::unique_ptr<CRunPlan> m_pPlan;
    std::unique_ptr<CReadFiles> m_pReadFiles;

    // The formula processed last and the X at which that happened; named by
    // the calculation error report.
    const CFormula* m_pFailing = nullptr;
    std::int32_t m_nFailingX = 0;
    // A frame file that could not be written: the text of the box.
    std::string m_strFrameFailure;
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
    if (std::optional<CNotice> box = CheckOutputNames()) {
        return box;
    }
    if (std::optional<CNotice> box = OpenFiles()) {
        return box;
    }
    if (m_nFormat == kFormatAsm || m_nFormat == kFormatAsmLf) {
        m_output.Write(BuildAsmBanner(m_settings.m_strOutputFile));
    }
    {
        // Parsing computes calls of constants, long power loops included.
        const CFunctionCancelScope cancelScope(m_pCancel);
        RunChunks();
    }
    m_inputs.CloseInputFiles();
    return Finish();
}

// Before anything is opened: names that the system cannot take, and an
// output that is a file the run reads.
std::optional<CNotice> CRunner::CheckOutputNames() {
    if (std::optional<CNotice> box = CheckFileNames(m_project, m_settings)) {
        m_project.ReportError(box->strText);
        return box;
    }
    m_pReadFiles = std::make_unique<CReadFiles>(m_project, m_rules.strProjectPath);
    std::string strRefusal;
    if (OpensSingleFile()) {
        strRefusal = m_pReadFiles->CheckOutput(m_settings.m_strOutputFile);
    } else if (m_nFormat == kFormatPov) {
        strRefusal = m_pReadFiles->CheckFrameNames(m_settings);
    }
    if (strRefusal.empty()) {
        return std::nullopt;
    }
    m_project.ReportError(strRefusal);
    return MakeWarning(kFileErrorCaption, strRefusal);
}

// Whether the output can be written is settled before the input files are
// opened, so its message comes first; it is begun only once they are open,
// so a file error leaves it as it was.
std::optional<CNotice> CRunner::OpenFiles() {
    const std::string& strOutput = m_settings.m_strOutputFile;
    if (OpensSingleFile()) {
        const std::string strFailure = m_output.Check(strOutput, m_settings.m_bOverwrite);
        if (!strFailure.empty()) {
            m_project.ReportError(strFailure);
        }
    }
    m_inputs.OpenInputFiles();
    if (!m_project.m_bError && OpensSingleFile()) {
        const std::string strFailure = m_output.Open();
        if (!strFailure.empty()) {
            m_project.ReportError(strFailure);
        }
    }
    if (!m_project.m_bError) {
        return std::nullopt;
    }
    m_output.Abandon();
    m_inputs.CloseInputFiles();
    m_project.m_strError += "\n" + strOutput;
    return MakeWarning(kFileErrorCaption, m_project.m_strError);
}

// What was written takes the output's place when the run went through. An
// interrupted run, and one that a calculation error stopped, keep nothing of
// it: a table cut short at the failing X is no table a build can use, so the
// file there before stays as it was (or stays absent).
std::optional<CNotice> CRunner::Finish() {
    std::string strWriteFailure = m_strFrameFailure;
    if (OpensSingleFile()) {
        if (m_bCancelled || m_project.m_bError) {
            m_bOutputIncomplete = m_output.WritesInPlace();
            m_output.Abandon();
        } else if (const std::string strFailure = m_output.Commit(); !strFailure.empty()) {
            m_bOutputIncomplete = m_output.WritesInPlace();
            if (strWriteFailure.empty()) {
                strWriteFailure = strFailure;
            }
        }
    }
    if (m_bCancelled) {
        m_evaluationFailure.reset();
        return std::nullopt;
    }
    // A frame that could not be written outweighs a calculation error: the
    // frames on disk are not what the report would describe.
    if (!strWriteFailure.empty()) {
        m_evaluationFailure.reset();
        m_project.ReportError(strWriteFailure);
        return MakeWarning(kFileErrorCaption, strWriteFailure);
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
    if (m_nStep == 0) {
        m_project.ReportError("Check the X range, you cannot have a step size of zero!");
    }
    if (m_nStart == m_nEnd) {
        m_project.ReportError(
            "Check the X range, the range start and end positions cannot be the same!");
    }
    if (m_nStart < m_nEnd && m_nStep < 0) {
        m_project.ReportError("The step is negative for an increasing X range!");
    }
    if (m_nStart > m_nEnd && m_nStep > 0) {
        m_project.ReportError("The step is positive for a decreasing X range!");
    }
}

// X runs from the start while it is short of the end, never reaching it;
// every X of the run is therefore a 32-bit number.
void CRunner::RunChunks() {
    const std::int64_t nSpan = static_cast<std::int64_t>(m_nEnd) - m_nStart;
    const std::int64_t nStep = m_nStep;
    const auto nCount = static_cast<std::uint64_t>(nStep > 0 ? (nSpan + nStep - 1) / nStep
                                                             : (-nSpan - nStep - 1) / -nStep);

    using EValues = IGenerationObserver::EValues;
    m_pPlan = std::make_unique<CRunPlan>(m_project, m_settings, m_inputs, m_nCheckedFormat);
    CRunPlan& plan = *m_pPlan;
    plan.pCancel = m_pCancel;
    plan.bKeepValues = m_values != EValues::None || m_nFormat == kFormatPov;
    plan.bRowText = m_values == EValues::RowText;
    const std::size_t nFormulas = m_project.m_formulas.size();
    const std::size_t nPerX = plan.encoder.EstimateBytesPerX() + 1 +
                              (plan.bKeepValues ? 8 * nFormulas : 0) +
                              (plan.bRowText ? EstimateValueRowBytes(nFormulas) : 0);
    std::size_t nBlockX = std::max<std::size_t>(m_parallelism.nBlockX, 1);
    std::size_t nChunkX = m_parallelism.nChunkX;
    if (nChunkX == 0 && !m_inputs.CanReadAnywhere()) {
        // A stream is read a chunk ahead of its evaluation: one block at a
        // time, so that the values of a slow writer are written, and a
        // failure is reported, without waiting for a large chunk of items.
        nChunkX = nBlockX;
    } else if (nChunkX == 0) {
        nChunkX = std::clamp(kChunkBytes / nPerX, nBlockX, kMaxBlocksPerChunk * nBlockX);
        nChunkX -= nChunkX % nBlockX;
    }
    plan.nBlockX = std::min(nBlockX, nChunkX);
    for (const std::size_t f : plan.misfitFormulae) {
        m_misfits.push_back({f, 0, 0, false});
        m_misfits.push_back({f, 0, 0, true});
    }
    const std::size_t nChunks = static_cast<std::size_t>((nCount + nChunkX - 1) / nChunkX);

    unsigned nThreads = m_parallelism.nThreads;
    if (nThreads == 0) {
        nThreads = AvailableProcessors();
    }
    const bool bInOrder = plan.bReadsEarlier || !m_inputs.CanReadAnywhere();
    const unsigned nWorkers = bInOrder || nThreads <= 1
                                  ? 0u
                                  : static_cast<unsigned>(std::min<std::size_t>(nThreads, nChunks));
    std::vector<std::unique_ptr<CChunkEvaluator>> evaluators;
    for (unsigned w = 0; w < std::max(nWorkers, 1u); ++w) {
        evaluators.push_back(std::make_unique<CChunkEvaluator>(plan));
    }

    COrderedPipeline<CChunk> pipeline(nWorkers, 2 * static_cast<std::size_t>(nWorkers) + 1);
    pipeline.Run(
        nChunks,
        [&](unsigned nWorker, std::size_t nChunk, CChunk& chunk) {
            chunk.nFirst = static_cast<std::uint64_t>(nChunk) * nChunkX;
            chunk.nCount =
                static_cast<std::size_t>(std::min<std::uint64_t>(nChunkX, nCount - chunk.nFirst));
            return evaluators[nWorker]->Make(chunk);
        },
        [&](std::size_t, CChunk& chunk) { return Commit(chunk); });
}

bool CRunner::Commit(CChunk& chunk) {
    if (IsCancelled() || chunk.bCancelled) {
        return Cancel(chunk.nFirst);
    }
    if (m_nFormat == kFormatPov) {
        return CommitFrames(chunk);
    }
    if (const std::optional<std::size_t> nLast = HandOver(chunk, 0, chunk.nComplete)) {
        // Nothing after that X is written (ends is empty for a format that
        // writes nothing), and the misfits of a part of the range are none
        // to tell.
        m_bStopped = true;
        m_output.Write(
            std::string_view(chunk.bytes).substr(0, chunk.ends.empty() ? 0 : chunk.ends[*nLast]));
        return false;
    }
    m_output.Write(chunk.bytes);
    AddMisfits(chunk);
    m_progress.ReportUpTo(chunk.nFirst + chunk.nComplete + (chunk.bFailed ? 1 : 0));
    if (chunk.nComplete > 0) {
        StoreValues(chunk.lastRow.data());
    }
    if (chunk.bFailed) {
        ReportFailure(chunk);
        return false;
    }
    return !m_output.HasFailed();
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

// Frames are created in X order, each before the formulae of its X are
// processed: a frame that cannot be created stops the run with no later
// frame created.
bool CRunner::CommitFrames(CChunk& chunk) {
    const std::size_t nFrames = chunk.nComplete + (chunk.bFailed ? 1 : 0);
    for (std::size_t i = 0; i < nFrames; ++i) {
        const std::uint64_t k = chunk.nFirst + i;
        if (IsCancelled()) {
            return Cancel(k);
        }
        const std::int32_t x = m_pPlan->XAt(k);
        const std::size_t nNameBegin = i == 0 ? 0 : chunk.nameEnds[i - 1];
        const std::size_t nBegin = i == 0 ? 0 : chunk.ends[i - 1];
        const std::string strName = chunk.names.substr(nNameBegin, chunk.nameEnds[i] - nNameBegin);
        const CRunOutput::CFrameResult written = m_output.WriteFrame(
            strName, std::string_view(chunk.bytes).substr(nBegin, chunk.ends[i] - nBegin),
            m_settings.m_bOverwrite,
            [&] { return m_pReadFiles->CheckFrame(strName, BuildFrameLabel(x)); });
        if (!written.strRefusal.empty()) {
            m_strFrameFailure = written.strRefusal;
            return false;
        }
        if (written.opened.status != COutputFile::Status::Opened) {
            m_project.ReportError(DescribeOpenFailure(written.opened) + "\n" + strName +
                                  BuildFrameLabel(x));
            // The report names the formula processed last, at the X before;
            // at the first X no formula has been processed: it names none
            // and gives the X of the frame.
            if (k == 0) {
                m_nFailingX = x;
            } else {
                m_pFailing = m_project.m_formulas.back().get();
                m_nFailingX = m_pPlan->XAt(k - 1);
            }
            return false;
        }
        m_progress.ReportUpTo(k + 1);
        if (i == chunk.nComplete) {
            ReportFailure(chunk);
        } else {
            StoreValues(chunk, i);
        }
        if (!written.strWriteFailure.empty()) {
            m_strFrameFailure = written.strWriteFailure;
            return false;
        }
        if (i < chunk.nComplete && HandOver(chunk, i, 1)) {
            return false;
        }
    }
    return !chunk.bFailed;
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
        const bool bUnsigned = m_misfits[m + 1].nCount < m_misfits[m].nCount;
        misfits.push_back(m_misfits[m + (bUnsigned ? 1 : 0)]);
    }
    return misfits;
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
    CRunner runner(m_project, m_settings, m_pObserver, m_parallelism, m_pCancel, m_rules,
                   m_nCheckedFormat);
    std::optional<CNotice> notice = runner.Run();
    m_bCancelled = runner.WasCancelled();
    m_nCancelledX = runner.GetCancelledX();
    m_bOutputIncomplete = runner.OutputIncomplete();
    m_misfits.clear();
    if (!notice && !m_bCancelled) {
        m_misfits = runner.TakeMisfits();
    }
    m_evaluationFailure = runner.GetEvaluationFailure();
    return notice;
}
