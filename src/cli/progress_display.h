// The progress of a run as one line on a terminal: a bar and the percentage,
// shown only once the run has gone on for a moment, so that short runs print
// nothing, and cleared when the run ends.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "generate/generation_run.h"

class CProgressDisplay : public IGenerationObserver {
public:
    // The time that the delay is measured in (tests pass a clock of their own).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // nFd must be a terminal; the caller decides that. The line appears once
    // delay has passed since construction, at the first report that reads
    // the clock: one of a new percentage, or a quarter of a percent on from
    // the last reading.
    explicit CProgressDisplay(int nFd,
                              std::chrono::milliseconds delay = std::chrono::milliseconds(500),
                              Clock clock = &std::chrono::steady_clock::now);
    ~CProgressDisplay() override;
    CProgressDisplay(const CProgressDisplay&) = delete;
    CProgressDisplay& operator=(const CProgressDisplay&) = delete;

    void OnProgressPosition(int nPosition) override;
    void OnProgressText(const std::string& strText) override;
    EValues TakesValues() const override { return EValues::None; }

    // Removes the line if it is shown; the terminal is left as it was.
    void Clear();

private:
    static constexpr int kBarCells = 40;

    void Update();
    void Draw();
    void WriteAll(const std::string& text) const;

    int m_nFd;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::milliseconds m_delay;
    bool m_bShown = false;
    int m_nPosition = 0;
    std::string m_strText = "0%";
    // Before the line is shown: what the clock was last read for.
    static constexpr int kClockStep = 25;
    int m_nClockPosition = -kClockStep;
    std::string m_strClockText;
    int m_nDrawnCells = -1;
    std::string m_strDrawnText;
    size_t m_nDrawnLength = 0;
};
