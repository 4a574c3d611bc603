// serivox-bench-preview PROJECT START END: the time from an edit of the
// formula text to the Preview window's drawn plot, on Qt's offscreen
// platform, for the project over the range. The edit is a keystroke into the
// first formula's text; the time includes the pause that the preview waits
// for after the last keystroke. Prints the milliseconds of the edit to the
// drawn plot, and on standard error the pause and the time of the
// evaluation alone.
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"
#include "ui/resources/resource.h"
#include "window_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

long long Millis(Clock::duration duration) {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: serivox-bench-preview PROJECT START END\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    InstallApplicationResources();
    CQtPlatformServices services;
    CMainDialog dlg(services.Get(), false);
    if (!ShowProjectInWindow(dlg, argv[1], argv[2], argv[3])) {
        return 2;
    }
    dlg.OnPreview();
    CPreviewWindow* pPreview = dlg.GetPreviewWindow();
    const auto upToDate = [pPreview] { return pPreview->IsUpToDate(); };
    if (!QTest::qWaitFor(upToDate, 600000)) {
        std::fprintf(stderr, "serivox-bench-preview: the first plot did not come\n");
        return 1;
    }

    // A space at the end of the text: the same values, a new evaluation.
    auto* pEdit = static_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EXPRESSION));
    pEdit->setFocus();
    pEdit->end(false);
    const auto start = Clock::now();
    QTest::keyClick(pEdit, Qt::Key_Space);
    if (!QTest::qWaitFor(upToDate, 600000)) {
        std::fprintf(stderr, "serivox-bench-preview: the plot did not come\n");
        return 1;
    }
    pPreview->grab();  // paints the window with the new plot
    const auto end = Clock::now();
    std::printf("%lld\n", Millis(end - start));

    // The same evaluation alone, as the preview's worker runs it.
    CPreviewRequest request = dlg.MakePreviewRequest();
    CCollectOptions options;
    options.nMaxValues = CPreviewEvaluator::kMaxValues;
    const auto evalStart = Clock::now();
    const CCollectResult collected = CollectValues(request.project, request.settings, options);
    const auto evalEnd = Clock::now();
    std::fprintf(stderr, "edit to plot %lld ms: pause %d ms, evaluation alone %lld ms (%zu X)\n",
                 Millis(end - start), CPreviewWindow::kDebounceMs, Millis(evalEnd - evalStart),
                 collected.series.GetCount());
    CDialog::SetMainWindow(nullptr);
    return 0;
}
