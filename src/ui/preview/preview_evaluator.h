// Evaluates copies of the project for the preview on a worker thread of its
// own, so that typing never waits for a run. One evaluation runs at a time:
// a newer request cancels the one that is running and replaces any that is
// still waiting, and only the newest request's result is delivered.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "generate/value_series.h"
#include "model/project.h"
#include "model/project_settings.h"

// What one evaluation works on: its own copy of the project and settings.
struct CPreviewRequest {
    CProject project;
    CProjectSettings settings;
};

// What it gives back: the project it ran (with the formulae as they were
// evaluated) and the run's values and report.
struct CPreviewResult {
    std::uint64_t nSerial = 0;
    CProject project;
    CProjectSettings settings;
    CCollectResult collected;
};

class CPreviewEvaluator : public QObject {
    Q_OBJECT
public:
    // The most values (X times formulae) one evaluation keeps: 32 Mi
    // doubles, 256 MiB.
    static constexpr std::uint64_t kMaxValues = std::uint64_t{1} << 25;

    explicit CPreviewEvaluator(QObject* pParent = nullptr);
    // Cancels what runs and waits for the worker to end.
    ~CPreviewEvaluator() override;

    // Queues the request in place of any older one; returns its serial.
    std::uint64_t Evaluate(CPreviewRequest request);
    // Whether a request is waiting or running.
    bool IsBusy() const;
    // How many runs a newer request has ended before their end.
    int GetCancelledCount() const { return m_nCancelled; }

signals:
    // On the thread of this object, for the newest request only.
    void Finished(std::shared_ptr<const CPreviewResult> pResult);
    // The run's percentage text ("42%") as it changes.
    void Progress(QString strText);

private:
    class CProgressRelay;

    void WorkerLoop();
    void Deliver(std::shared_ptr<const CPreviewResult> pResult);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<CPreviewRequest> m_pending;
    std::uint64_t m_nNextSerial = 1;
    std::uint64_t m_nPendingSerial = 0;
    std::uint64_t m_nRunningSerial = 0;  // 0 when nothing runs
    std::atomic<std::uint64_t> m_nNewestSerial{0};
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nCancelled{0};
    bool m_bStop = false;
    std::thread m_worker;
};
