#include "ui/views/window_run.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <new>
#include <system_error>

#include "generate/run_failure.h"
#include "model/project_copy.h"
#include "ui/resources/resource.h"

namespace {

constexpr std::chrono::milliseconds kRepaintInterval{20};
constexpr const char* kCancelCaption = "&Cancel";

}  // namespace

// The run's progress, handed to the user-interface thread: the position
// through an atomic, the percentage text under a lock.
class CWindowRun::CProgress : public IGenerationObserver {
public:
    explicit CProgress(CWindowRun& run) : m_run(run) {}
    void OnProgressPosition(int nPosition) override {
        m_run.m_nPosition.store(nPosition, std::memory_order_relaxed);
    }
    void OnProgressText(const std::string& strText) override {
        const std::lock_guard<std::mutex> lock(m_run.m_percentMutex);
        m_run.m_strPercent = strText;
        m_run.m_nPercentCount.fetch_add(1, std::memory_order_release);
    }
    EValues TakesValues() const override { return EValues::None; }

private:
    CWindowRun& m_run;
};

CWindowRun::CWindowRun(CDialog& window, CProjectDocument& document,
                       const CProjectSettings& settings, CRunFileRules rules)
    : m_window(window), m_document(document), m_settings(settings), m_rules(std::move(rules)) {}

CWindowRun::~CWindowRun() {
    if (m_worker.joinable()) {
        m_bCancel = true;
        m_worker.join();
    }
}

void CWindowRun::Run() {
    try {
        m_copy = CopyProject(m_document.GetProject());
    } catch (const std::bad_alloc&) {
        EndWithFailure(std::current_exception());
        return;
    }
    m_started = std::chrono::steady_clock::now();
    qApp->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &CWindowRun::ShowProgress);
    m_timer.start(kRepaintInterval);
    if (StartWorker()) {
        m_loop.exec();
    }
    m_timer.stop();
    // The loop also ends when the application quits: the run stops then.
    if (m_worker.joinable()) {
        m_bCancel = true;
        m_worker.join();
    }
    qApp->removeEventFilter(this);
    if (m_bCancelOffered) {
        QAbstractButton* pButton = m_window.GetButton(IDC_GENERATE);
        pButton->setFocusPolicy(Qt::StrongFocus);
    }
    // What the run's own box could not report (no memory left to copy the
    // project, say) ends as the run's internal failures do.
    if (m_failure) {
        EndWithFailure(m_failure);
        return;
    }
    TakeResults();
}

void CWindowRun::EndWithFailure(const std::exception_ptr& pFailure) {
    const std::string strText = DescribeInternalFailure(pFailure);
    m_document.ReportRunError(strText);
    m_notice = MakeWarning(kGenerationErrorCaption, strText);
}

// The run goes on a thread of its own; where the system makes none, on this
// one, with the window still until it ends.
bool CWindowRun::StartWorker() {
    try {
        m_worker = std::jthread([this] { Work(); });
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    Work();
    return false;
}

void CWindowRun::Work() {
    try {
        CProgress progress(*this);
        CGenerationRun run(m_copy, m_settings, &progress);
        run.SetCancelFlag(&m_bCancel);
        run.SetFileRules(m_rules);
        m_notice = run.Run();
        m_bCancelled = run.WasCancelled();
        m_nCancelledX = run.GetCancelledX();
        m_bOutputIncomplete = run.OutputIncomplete();
        m_misfits = run.GetMisfits();
    } catch (...) {
        m_failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this] { m_loop.quit(); }, Qt::QueuedConnection);
}

void CWindowRun::Cancel() {
    if (m_bCancelOffered) {
        m_bCancel = true;
    }
}

void CWindowRun::ShowProgress() {
    const int nPosition = m_nPosition.load(std::memory_order_relaxed);
    if (nPosition != m_nShownPosition) {
        m_nShownPosition = nPosition;
        m_window.SetProgressPos(IDC_PROGRESS, nPosition);
    }
    const unsigned nPercentCount = m_nPercentCount.load(std::memory_order_acquire);
    if (nPercentCount != m_nShownPercentCount) {
        m_nShownPercentCount = nPercentCount;
        std::string strPercent;
        {
            const std::lock_guard<std::mutex> lock(m_percentMutex);
            strPercent = m_strPercent;
        }
        m_window.SetDlgItemText(IDC_PERCENT, strPercent);
    }
    if (!m_bCancelOffered && std::chrono::steady_clock::now() - m_started >= kCancelAfter) {
        OfferCancel();
    }
}

// The Generate button turns into Cancel. It takes no focus, so that a click
// on it commits no text field (the run has its settings already).
void CWindowRun::OfferCancel() {
    m_bCancelOffered = true;
    QAbstractButton* pButton = m_window.GetButton(IDC_GENERATE);
    pButton->setFocusPolicy(Qt::NoFocus);
    m_window.SetDlgItemText(IDC_GENERATE, kCancelCaption);
    m_window.EnableDlgItem(IDC_GENERATE, true);
}

// The values and the error state of the run's copy become the document's.
void CWindowRun::TakeResults() {
    m_document.TakeRunValues(m_copy);
}

// Input reaches only the Cancel button (its click and access key) and
// Escape; everything else a user could do is dropped.
bool CWindowRun::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const bool bToButton = pWatched == m_window.GetButton(IDC_GENERATE);
    switch (pEvent->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
                Cancel();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return !bToButton;
        case QEvent::Close:
            pEvent->ignore();  // the window stays while the run holds it
            return true;
        default:
            return false;
    }
}
