// A generation run that holds the main window. The run goes on a worker
// thread over a copy of the project, while the user-interface thread keeps
// the window painted, feeds the progress bar and the percentage text (at
// most every 20 ms), and takes no input but Cancel: once the run has taken
// half a second the Generate button becomes "&Cancel" and is the one control
// that stays live, and Escape cancels too. Every other key, click, wheel and
// close of a window is dropped while the run goes on, so nothing the run
// reads can change; a cancelled run ends as an interruption, with the
// previous output kept.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "generate/generation_run.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "ui/document/project_document.h"
#include "ui/framework/dialog.h"

class CWindowRun : public QObject {
public:
    // The run waits this long before it offers Cancel: a quick run goes by
    // without the button changing at all.
    static constexpr std::chrono::milliseconds kCancelAfter{500};

    // window shows the progress; the run works on a copy of the document's
    // project, and hands its values back once it has ended.
    CWindowRun(CDialog& window, CProjectDocument& document, const CProjectSettings& settings,
               CRunFileRules rules);
    ~CWindowRun() override;
    CWindowRun(const CWindowRun&) = delete;
    CWindowRun& operator=(const CWindowRun&) = delete;

    // Performs the run and returns once it has ended; then every formula's
    // m_dValue and the error state are the run's, as if it had run on the
    // document's project. It throws nothing: a failure of its own (no memory)
    // is its Generation Error box.
    void Run();
    // Ends the run as an interruption, once Cancel is offered.
    void Cancel();

    const std::optional<CNotice>& GetNotice() const { return m_notice; }
    bool WasCancelled() const { return m_bCancelled; }
    std::int32_t GetCancelledX() const { return m_nCancelledX; }
    // After a run that did not end well: the output was written in place and
    // is incomplete.
    bool OutputIncomplete() const { return m_bOutputIncomplete; }
    // After a successful run: the values that do not fit (CGenerationRun).
    const std::vector<CFormulaMisfits>& GetMisfits() const { return m_misfits; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    class CProgress;

    bool StartWorker();
    void EndWithFailure(const std::exception_ptr& pFailure);
    void Work();
    void ShowProgress();
    void OfferCancel();
    void TakeResults();

    CDialog& m_window;
    CProjectDocument& m_document;
    CProject m_copy;
    const CProjectSettings m_settings;
    CRunFileRules m_rules;
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nPosition{0};
    // The percentage text as the run gives it, and how many times it was
    // given, so the window shows each one unchanged.
    std::mutex m_percentMutex;
    std::string m_strPercent;
    std::atomic<unsigned> m_nPercentCount{0};
    int m_nShownPosition = -1;
    unsigned m_nShownPercentCount = 0;
    bool m_bCancelOffered = false;
    QEventLoop m_loop;
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_started;
    std::jthread m_worker;

    std::optional<CNotice> m_notice;
    bool m_bCancelled = false;
    std::int32_t m_nCancelledX = 0;
    bool m_bOutputIncomplete = false;
    std::vector<CFormulaMisfits> m_misfits;
    std::exception_ptr m_failure;  // thrown around the run: its box
};
