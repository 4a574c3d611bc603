// serivox-bench-window PROJECT START END: the window's Generate on a project,
// timed from the click to the end of the run, on Qt's offscreen platform.
// Prints the milliseconds; bench/run sets it beside serivox-gen on the same
// project.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "ui/main_dialog.h"
#include "window_setup.h"

int main(int argc, char** argv) {
    return RunWindowBenchmark(argc, argv, "serivox-bench-window", [](CMainDialog& dlg) {
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        dlg.OnGenerate();
        const auto end = std::chrono::steady_clock::now();
        std::printf("%lld\n", Millis(end - start));
        return 0;
    });
}
