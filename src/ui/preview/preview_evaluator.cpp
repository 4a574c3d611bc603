/*
 * Runs preview requests as jobs on a worker pool and posts their progress and results to the
 * evaluator's own thread. Evaluate gives each request a rising serial, flags the runs in the list
 * as cancelled and either starts a job or parks the request in m_pending; the callback of a
 * stopping job picks up the parked one. m_mutex guards the run list, the parked request and the
 * closing flag, while the newest serial is atomic because progress reports and posted results
 * compare against it without the lock.
 */
#include "ui/preview/preview_evaluator.h"

#include <QMetaObject>
#include <algorithm>
#include <iterator>
#include <utility>

#include "generate/run_failure.h"

// Hands the newest run's percentage text to the window's thread.
class CPreviewEvaluator::CProgressRelay : public IGenerationObserver {
public:
    CProgressRelay(CPreviewEvaluator& owner, std::uint64_t nSerial)
        : m_owner(owner), m_nSerial(nSerial) {}
    void OnProgressPosition(int nPosition) override { (void)nPosition; }
    EValues TakesValues() const override { return EValues::None; }
    void OnProgressText(const std::string& strText) override {
        // A superseded run may go on reporting until it sees its cancel flag; its texts are
        // dropped here.
        if (m_nSerial != m_owner.m_nNewestSerial) {
            return;
        }
        const QString text = QString::fromStdString(strText);
        // The queued call holds the evaluator and not the relay, which is a local of RunOne and
        // may be gone by then.
        CPreviewEvaluator* pOwner = &m_owner;
        QMetaObject::invokeMethod(
            pOwner, [pOwner, text] { emit pOwner->Progress(text); }, Qt::QueuedConnection);
    }

private:
    CPreviewEvaluator& m_owner;
    const std::uint64_t m_nSerial;
};

CPreviewEvaluator::CPreviewEvaluator(QObject* pParent, CCollect collect)
    : QObject(pParent), m_collect(std::move(collect)) {}

CPreviewEvaluator::~CPreviewEvaluator() {
    {
        const std::lock_guard lock(m_mutex);
        m_bClosing = true;
        m_pending.reset();
        for (const auto& pRun : m_runs) {
            pRun->bCancel = true;
        }
    }
    // No run starts any more: every run in the list ends.
    std::unique_lock lock(m_mutex);
    // The jobs refer to their runs and to this object, so the members may go only after each job's
    // callback has marked its run stopped.
    m_stopped.wait(lock, [this] { return CountRunning() == 0; });
}

std::uint64_t CPreviewEvaluator::Evaluate(CPreviewRequest request) {
    // Called before the lock is taken, since ReapStopped locks the same non-recursive mutex.
    ReapStopped();
    const std::lock_guard lock(m_mutex);
    const std::uint64_t nSerial = m_nNextSerial++;
    m_nNewestSerial = nSerial;
    for (const auto& pRun : m_runs) {
        pRun->bCancel = true;
    }
    if (CountRunning() < kMaxRuns) {
        m_pending.reset();
        StartRun(nSerial, std::move(request));
    } else {
        // With runs 1 to 3 cancelled but still alive, request 4 is parked; request 5 then
        // overwrites it, and 4 never runs.
        m_pending = std::move(request);
        m_nPendingSerial = nSerial;
    }
    return nSerial;
}

bool CPreviewEvaluator::IsBusy() const {
    const std::lock_guard lock(m_mutex);
    return m_pending.has_value() || CountRunning() != 0;
}

std::size_t CPreviewEvaluator::CountRunning() const {
    return static_cast<std::size_t>(std::count_if(
        m_runs.begin(), m_runs.end(), [](const auto& pRun) { return !pRun->bStopped; }));
}

void CPreviewEvaluator::StartRun(std::uint64_t nSerial, CPreviewRequest request) {
    auto pRun = std::make_unique<CRun>();
    pRun->nSerial = nSerial;
    CRun& run = *pRun;
    m_runs.push_back(std::move(pRun));
    // Shared between the job and the catch block, which still needs the project and settings when
    // Start throws.
    auto pRequest = std::make_shared<CPreviewRequest>(std::move(request));
    // The run counts as stopped once its thread is free for the next
    // request, which starts then if it waits.
    try {
        m_pool.Start([this, &run, pRequest] { RunOne(run, std::move(*pRequest)); },
                     [this, &run] {
                         const std::lock_guard lock(m_mutex);
                         run.bStopped = true;
                         if (m_pending && !m_bClosing) {
                             StartRun(m_nPendingSerial, std::move(*m_pending));
                             m_pending.reset();
                         }
                         // Notified under the lock, so the destructor cannot leave its wait and
                         // destroy m_stopped while this call is still using it.
                         m_stopped.notify_all();
                     });
    } catch (const std::exception&) {
        // No thread for it (the system makes none, or no memory is left):
        // the status line tells, as a run that failed so would.
        run.bStopped = true;
        auto pResult = std::make_shared<CPreviewResult>();
        pResult->nSerial = nSerial;
        pResult->project = std::move(pRequest->project);
        pResult->settings = std::move(pRequest->settings);
        pResult->nCurrent = pRequest->nCurrent;
        pResult->collected.notice =
            MakeWarning(kGenerationErrorCaption, DescribeInternalFailure(std::current_exception()));
        Deliver(std::move(pResult));
    }
}

void CPreviewEvaluator::RunOne(CRun& run, CPreviewRequest request) {
    // The values are positional: the two empty braces are collected and summary, filled in below.
    auto pResult =
        std::make_shared<CPreviewResult>(CPreviewResult{run.nSerial,
                                                        std::move(request.project),
                                                        std::move(request.settings),
                                                        {},
                                                        {},
                                                        std::move(request.strProjectFile),
                                                        request.nCurrent});
    CProgressRelay progress(*this, run.nSerial);
    CCollectOptions options;
    options.pCancel = &run.bCancel;
    options.nMaxValues = kMaxValues;
    options.pProgress = &progress;
    options.pPool = &m_pool;
    // Checked as Generate writes the window's format, so that the status
    // line tells what Generate would report.
    options.nCheckedFormat = pResult->settings.m_nFormat;
    pResult->collected = m_collect(pResult->project, pResult->settings, options);
    if (!pResult->collected.bCancelled) {
        pResult->summary = SummariseValues(pResult->project, pResult->collected.series);
    }

    const std::lock_guard lock(m_mutex);
    // Only a run that reports itself cancelled is counted; one that completes after being
    // superseded is neither counted nor delivered.
    if (pResult->collected.bCancelled) {
        ++m_nCancelled;
    } else if (run.nSerial == m_nNewestSerial && !m_bClosing) {
        Deliver(std::move(pResult));
    }
    // Nothing after this: the run may be forgotten once it has stopped.
}

void CPreviewEvaluator::ReapStopped() {
    const std::lock_guard lock(m_mutex);
    m_runs.remove_if([](const auto& pRun) { return pRun->bStopped; });
}

// Queued even on the object's own thread, as when Start fails inside Evaluate, so that Evaluate
// returns the serial before Finished is emitted for it and no slot runs under m_mutex.
void CPreviewEvaluator::Deliver(std::shared_ptr<const CPreviewResult> pResult) {
    QMetaObject::invokeMethod(
        this,
        [this, pResult] {
            // A request made after this result was posted supersedes it.
            if (pResult->nSerial == m_nNewestSerial) {
                emit Finished(pResult);
            }
        },
        Qt::QueuedConnection);
}
