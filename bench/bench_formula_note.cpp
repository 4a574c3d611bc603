// serivox-bench-formula-note PROJECT START END: the time from a keystroke in
// the first formula's text to the note under the field that the check of the
// formula gives, on Qt's offscreen platform, for the project over the range
// (the Preview window closed). The time includes the pause that the check
// waits for after the last keystroke. Prints the milliseconds, and on
// standard error the note.
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "window_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

int MeasureNote(CMainDialog& dlg) {
    const auto noteShown = [&dlg] { return !dlg.GetDlgItemText(IDC_FORMULA_NOTE).empty(); };
    if (!QTest::qWaitFor(noteShown, 600000)) {
        std::fprintf(stderr, "serivox-bench-formula-note: the first note did not come\n");
        return 1;
    }
    // A space at the end of the text: the same values, a new check.
    QLineEdit* pEdit = FocusEndOfFormulaText(dlg);
    dlg.SetDlgItemText(IDC_FORMULA_NOTE, "");
    const auto start = Clock::now();
    QTest::keyClick(pEdit, Qt::Key_Space);
    if (!QTest::qWaitFor(noteShown, 600000)) {
        std::fprintf(stderr, "serivox-bench-formula-note: the note did not come\n");
        return 1;
    }
    const auto end = Clock::now();
    std::printf("%lld\n", Millis(end - start));
    std::fprintf(stderr, "note: %s\n", dlg.GetDlgItemText(IDC_FORMULA_NOTE).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmark(argc, argv, "serivox-bench-formula-note", MeasureNote);
}
