#include "cli/progress_display.h"

#include <algorithm>
#include <utility>

#include "archive/descriptor.h"

namespace {
// The run reports its position in units of 1/10000.
constexpr int kPositionRange = 10000;
}  // namespace

CProgressDisplay::CProgressDisplay(int nFd, std::chrono::milliseconds delay, Clock clock)
    : m_nFd(nFd), m_clock(std::move(clock)), m_start(m_clock()), m_delay(delay) {}

CProgressDisplay::~CProgressDisplay() {
    Clear();
}

void CProgressDisplay::OnProgressPosition(int nPosition) {
    m_nPosition = nPosition;
    Update();
}

void CProgressDisplay::OnProgressText(const std::string& strText) {
    m_strText = strText;
    Update();
}

// Until the line is shown the clock is read when the percentage changes or
// the position has moved on by a step of kClockStep since the last reading:
// a few hundred times in a whole run however fast it reports. Once shown,
// the line is drawn again when a cell of the bar or the text changes.
void CProgressDisplay::Update() {
    if (!m_bShown) {
        if (m_strText == m_strClockText && m_nPosition - m_nClockPosition < kClockStep) {
            return;
        }
        m_strClockText = m_strText;
        m_nClockPosition = m_nPosition;
        if (m_clock() - m_start < m_delay) {
            return;
        }
        m_bShown = true;
    }
    const int nCells = m_nPosition * kBarCells / kPositionRange;
    if (nCells != m_nDrawnCells || m_strText != m_strDrawnText) {
        Draw();
    }
}

void CProgressDisplay::Draw() {
    const int nCells = std::clamp(m_nPosition * kBarCells / kPositionRange, 0, kBarCells);
    std::string line = "\rGenerating datafile... [";
    line.append(static_cast<size_t>(nCells), '#');
    line.append(static_cast<size_t>(kBarCells - nCells), '-');
    line += "] ";
    line += m_strText;
    // A shorter percentage must not leave the end of a longer one behind.
    const size_t nLength = line.size() - 1;
    if (nLength < m_nDrawnLength) {
        line.append(m_nDrawnLength - nLength, ' ');
    }
    WriteAll(line);
    m_nDrawnCells = nCells;
    m_strDrawnText = m_strText;
    m_nDrawnLength = std::max(nLength, m_nDrawnLength);
}

void CProgressDisplay::Clear() {
    if (!m_bShown) {
        return;
    }
    std::string line(1, '\r');
    line.append(m_nDrawnLength, ' ');
    line += '\r';
    WriteAll(line);
    m_bShown = false;
    m_nDrawnCells = -1;
    m_strDrawnText.clear();
    m_nDrawnLength = 0;
}

void CProgressDisplay::WriteAll(const std::string& text) const {
    // A terminal that fails is no reason to stop the run.
    (void)WriteAllToDescriptor(m_nFd, text.data(), text.size());
}
