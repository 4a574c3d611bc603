// Evaluates copies of the project for the preview on threads of its own, so
// that typing never waits for a run. A newer request cancels the runs in
// progress and starts at once: it does not wait for them, since a run stops
// only where it looks at its cancel flag (between blocks of X), and a single
// slow step (a slow X, a long parse, an input file that keeps it waiting)
// can lie before that. Only the newest request's result is delivered.
//
// The requests and the workers of their runs are jobs of one pool, which
// lives as long as the evaluator: typing reuses its threads instead of
// starting threads at every keystroke.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "generate/value_series.h"
#include "generate/worker_pool.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "ui/preview/preview_summary.h"

// What one evaluation works on: its own copy of the project and settings.
struct CPreviewRequest {
    CProject project;
    CProjectSettings settings;
    std::string strProjectFile = {};  // the project's file, empty when it has none
    int nCurrent = -1;                // the index of the current formula; -1 for none
};

// What it gives back: the project it ran (with the formulae as they were
// evaluated), the run's values and report, and what the window shows of the
// values.
struct CPreviewResult {
    std::uint64_t nSerial = 0;
    CProject project;
    CProjectSettings settings;
    CCollectResult collected;
    CPreviewSummary summary;
    std::string strProjectFile;
    int nCurrent = -1;
};

class CPreviewEvaluator : public QObject {
    Q_OBJECT
public:
    // The most values (X times formulae) one evaluation keeps: 32 Mi
    // doubles, 256 MiB.
    static constexpr std::uint64_t kMaxValues = std::uint64_t{1} << 25;
    // The most runs alive at once: the newest and the cancelled ones that
    // have not stopped yet. A request beyond it waits for one to stop.
    static constexpr std::size_t kMaxRuns = 3;

    // What a run computes: the core's CollectValues, or, in tests, a stand-in
    // that holds a run where it cannot look at its cancel flag.
    using CCollect =
        std::function<CCollectResult(CProject&, const CProjectSettings&, const CCollectOptions&)>;

    explicit CPreviewEvaluator(QObject* pParent = nullptr, CCollect collect = &CollectValues);
    // Cancels what runs and waits for the runs to stop.
    ~CPreviewEvaluator() override;

    // Starts the request, cancelling every older one; returns its serial.
    std::uint64_t Evaluate(CPreviewRequest request);
    // Whether a request is waiting or a run has not stopped.
    bool IsBusy() const;
    // How many runs a newer request has ended before their end.
    int GetCancelledCount() const { return m_nCancelled; }
    // The threads the evaluator has started so far, for the requests and
    // their runs together.
    std::size_t CountThreads() const { return m_pool.CountThreads(); }

signals:
    // On the thread of this object, for the newest request only.
    void Finished(std::shared_ptr<const CPreviewResult> pResult);
    // The newest run's percentage text ("42%") as it changes.
    void Progress(QString strText);

private:
    class CProgressRelay;
    struct CRun {
        std::uint64_t nSerial = 0;
        std::atomic<bool> bCancel{false};
        bool bStopped = false;  // under m_mutex
    };

    // With m_mutex held.
    void StartRun(std::uint64_t nSerial, CPreviewRequest request);
    std::size_t CountRunning() const;
    void RunOne(CRun& run, CPreviewRequest request);
    void Deliver(std::shared_ptr<const CPreviewResult> pResult);
    // Forgets the runs that have stopped.
    void ReapStopped();

    const CCollect m_collect;
    CWorkerPool m_pool;  // its threads are joined once the members after it are gone
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;  // a run has stopped
    std::list<std::unique_ptr<CRun>> m_runs;
    std::optional<CPreviewRequest> m_pending;  // waits for a run to stop
    std::uint64_t m_nPendingSerial = 0;
    std::uint64_t m_nNextSerial = 1;
    std::atomic<std::uint64_t> m_nNewestSerial{0};
    std::atomic<int> m_nCancelled{0};
    bool m_bClosing = false;
};
