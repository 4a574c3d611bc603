// The progress line on its own, with a clock of the test's: nothing before
// the delay, the bar and the percentage after it, redrawn only when either
// changes, and cleared without a trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "cli/progress_display.h"

namespace {

using namespace std::chrono_literals;

// "\rGenerating datafile... [" with nCells of 40 cells filled, "] " and the
// text.
std::string Line(int nCells, const std::string& strText) {
    return "\rGenerating datafile... [" + std::string(static_cast<size_t>(nCells), '#') +
           std::string(static_cast<size_t>(40 - nCells), '-') + "] " + strText;
}

// A display writing into a pipe, with a clock that moves only when told.
class ProgressDisplayTest : public testing::Test {
protected:
    ProgressDisplayTest() {
        if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2 failed";
        }
    }
    ~ProgressDisplayTest() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    std::unique_ptr<CProgressDisplay> MakeDisplay(std::chrono::milliseconds delay = 500ms) {
        return std::make_unique<CProgressDisplay>(m_pipe[1], delay, [this] { return m_now; });
    }

    // Everything written since the last call.
    std::string Written() {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_pipe[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    std::chrono::steady_clock::time_point m_now{};
    int m_pipe[2] = {-1, -1};
};

TEST_F(ProgressDisplayTest, ShowsNothingBeforeTheDelayAndTheLineAtTheFirstReportAfterIt) {
    auto pDisplay = MakeDisplay();
    m_now += 499ms;
    pDisplay->OnProgressPosition(2500);
    pDisplay->OnProgressText("25%");
    EXPECT_EQ(Written(), "");
    m_now += 1ms;
    EXPECT_EQ(Written(), "") << "the clock alone draws nothing";
    pDisplay->OnProgressPosition(2600);
    EXPECT_EQ(Written(), Line(10, "25%"));
}

TEST_F(ProgressDisplayTest, AShortRunLeavesNoTraceAtAll) {
    auto pDisplay = MakeDisplay();
    m_now += 200ms;
    pDisplay->OnProgressPosition(9999);
    pDisplay->OnProgressText("99%");
    pDisplay->Clear();
    pDisplay.reset();
    EXPECT_EQ(Written(), "");
}

TEST_F(ProgressDisplayTest, TheDelayIsTheOneGiven) {
    auto pDisplay = MakeDisplay(0ms);
    pDisplay->OnProgressText("0%");
    EXPECT_EQ(Written(), Line(0, "0%"));
}

TEST_F(ProgressDisplayTest, RedrawsOnlyWhenACellOrTheTextChanges) {
    auto pDisplay = MakeDisplay(0ms);
    pDisplay->OnProgressPosition(2500);
    pDisplay->OnProgressText("25%");
    EXPECT_EQ(Written(), Line(10, "0%") + Line(10, "25%"));
    pDisplay->OnProgressPosition(2749);  // still 10 cells
    pDisplay->OnProgressText("25%");
    EXPECT_EQ(Written(), "");
    pDisplay->OnProgressPosition(2750);
    EXPECT_EQ(Written(), Line(11, "25%"));
    pDisplay->OnProgressPosition(20000);  // beyond the range: a full bar, no more
    EXPECT_EQ(Written(), Line(40, "25%"));
}

TEST_F(ProgressDisplayTest, AShorterTextBlanksTheEndOfTheLongerOne) {
    auto pDisplay = MakeDisplay(0ms);
    pDisplay->OnProgressText("10%");
    pDisplay->OnProgressText("9%");
    EXPECT_EQ(Written(), Line(0, "10%") + Line(0, "9%") + " ");
}

TEST_F(ProgressDisplayTest, ClearOverwritesTheLongestLineOnceAndTheEndClearsToo) {
    auto pDisplay = MakeDisplay(0ms);
    pDisplay->OnProgressText("10%");
    pDisplay->OnProgressText("9%");
    Written();
    const size_t nLongest = Line(0, "10%").size() - 1;
    pDisplay->Clear();
    EXPECT_EQ(Written(), "\r" + std::string(nLongest, ' ') + "\r");
    pDisplay->Clear();
    pDisplay.reset();
    EXPECT_EQ(Written(), "");

    // Destroyed while shown: the line goes all the same.
    pDisplay = MakeDisplay(0ms);
    pDisplay->OnProgressText("3%");
    Written();
    pDisplay.reset();
    EXPECT_EQ(Written(), "\r" + std::string(Line(0, "3%").size() - 1, ' ') + "\r");
}

}  // namespace
