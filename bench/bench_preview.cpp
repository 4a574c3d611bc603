// serivox-bench-preview PROJECT START END: the time from an edit of the
// formula text to the Preview window's drawn plot, on Qt's offscreen
// platform, for the project over the range. The edit is a keystroke into the
// first formula's text; the time includes the pause that the preview waits
// for after the last keystroke. Prints the milliseconds of the edit to the
// drawn plot, and on standard error the pause and the time of the
// evaluation alone.
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "window_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

// The edit to the drawn plot, then the evaluation alone.
int MeasurePreview(CMainDialog& dlg) {
    dlg.OnPreview();
    CPreviewWindow* pPreview = dlg.GetPreviewWindow();
    const auto upToDate = [pPreview] { return pPreview->IsUpToDate(); };
    if (!QTest::qWaitFor(upToDate, 600000)) {
        std::fprintf(stderr, "serivox-bench-preview: the first plot did not come\n");
        return 1;
    }

    // A space at the end of the text: the same values, a new evaluation.
    QLineEdit* pEdit = FocusEndOfFormulaText(dlg);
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
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmark(argc, argv, "serivox-bench-preview", MeasurePreview);
}
