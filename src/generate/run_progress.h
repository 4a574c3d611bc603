// The progress of a run by the X done, as the observer hears it.
#pragma once

#include <cstdint>
#include <string>

#include "generate/generation_run.h"

// The progress of a run by the X done: r = (X - start) * 10000 / (end -
// start), computed exactly. The observer hears every position the
// sequential run reaches, once, and the percentage whenever it changes.
class CRunProgress {
public:
    CRunProgress(IGenerationObserver* pObserver, std::int64_t nStart, std::int64_t nEnd,
                 std::int64_t nStep)
        : m_pObserver(pObserver),
          m_nStep(nStep < 0 ? -nStep : nStep),
          m_nSpan(nEnd > nStart ? nEnd - nStart : nStart - nEnd) {}

    // Reports the X before run index nEnd. X - start is k steps, and k *
    // |step| is below |end - start|, which is below 2^32: no product here
    // overflows.
    void ReportUpTo(std::uint64_t nEnd) {
        if (m_pObserver == nullptr) {
            return;
        }
        while (m_nNext < nEnd) {
            const auto k = static_cast<std::int64_t>(m_nNext);
            const std::int64_t nPosition = k * m_nStep * 10000 / m_nSpan;
            m_pObserver->OnProgressPosition(static_cast<int>(nPosition));
            const std::int64_t nPercent = nPosition / 100;
            if (nPercent != m_nLastPercent) {
                m_nLastPercent = nPercent;
                m_pObserver->OnProgressText(std::to_string(nPercent) + "%");
            }
            // The first X at which the position moves past this one.
            const std::int64_t nUnit = m_nStep * 10000;
            m_nNext = static_cast<std::uint64_t>(((nPosition + 1) * m_nSpan + nUnit - 1) / nUnit);
        }
    }

private:
    IGenerationObserver* m_pObserver;
    std::int64_t m_nStep;
    std::int64_t m_nSpan;
    std::uint64_t m_nNext = 0;
    std::int64_t m_nLastPercent = -1;
};
