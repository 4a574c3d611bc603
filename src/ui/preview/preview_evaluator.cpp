#include "ui/preview/preview_evaluator.h"

#include <QMetaObject>
#include <utility>

// Hands the run's percentage text to the window's thread.
class CPreviewEvaluator::CProgressRelay : public IGenerationObserver {
public:
    explicit CProgressRelay(CPreviewEvaluator& owner) : m_owner(owner) {}
    void OnProgressPosition(int nPosition) override { (void)nPosition; }
    bool ObservesEachX() const override { return false; }
    void OnProgressText(const std::string& strText) override {
        const QString text = QString::fromStdString(strText);
        CPreviewEvaluator* pOwner = &m_owner;
        QMetaObject::invokeMethod(
            pOwner, [pOwner, text] { emit pOwner->Progress(text); }, Qt::QueuedConnection);
    }

private:
    CPreviewEvaluator& m_owner;
};

CPreviewEvaluator::CPreviewEvaluator(QObject* pParent)
    : QObject(pParent), m_worker([this] { WorkerLoop(); }) {}

CPreviewEvaluator::~CPreviewEvaluator() {
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_pending.reset();
        m_bCancel = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

std::uint64_t CPreviewEvaluator::Evaluate(CPreviewRequest request) {
    std::uint64_t nSerial = 0;
    {
        const std::lock_guard lock(m_mutex);
        nSerial = m_nNextSerial++;
        m_pending = std::move(request);
        m_nPendingSerial = nSerial;
        m_nNewestSerial = nSerial;
        // The run in progress is of an older request: it ends after its X.
        m_bCancel = m_nRunningSerial != 0;
    }
    m_wake.notify_all();
    return nSerial;
}

bool CPreviewEvaluator::IsBusy() const {
    const std::lock_guard lock(m_mutex);
    return m_pending.has_value() || m_nRunningSerial != 0;
}

void CPreviewEvaluator::WorkerLoop() {
    CProgressRelay progress(*this);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_bStop || m_pending.has_value(); });
        if (m_bStop) {
            return;
        }
        auto pResult = std::make_shared<CPreviewResult>(CPreviewResult{
            m_nPendingSerial, std::move(m_pending->project), std::move(m_pending->settings), {}});
        m_pending.reset();
        m_nRunningSerial = pResult->nSerial;
        m_bCancel = false;
        lock.unlock();

        CCollectOptions options;
        options.pCancel = &m_bCancel;
        options.nMaxValues = kMaxValues;
        options.pProgress = &progress;
        pResult->collected = CollectValues(pResult->project, pResult->settings, options);

        lock.lock();
        m_nRunningSerial = 0;
        if (pResult->collected.bCancelled) {
            ++m_nCancelled;
        }
        if (!pResult->collected.bCancelled && !m_pending && !m_bStop) {
            Deliver(std::move(pResult));
        }
    }
}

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
