// The values of every formula at every X, computed by the generation run
// itself with no output format, so that nothing is written and the values,
// the checks and the first error are exactly those of Generate. The preview
// window and the C header export read them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "format/value_columns.h"
#include "format/x_range.h"
#include "generate/generation_run.h"

struct CCollectOptions {
    // When set, the run ends silently soon after it becomes true: the run
    // looks at it between blocks of X and before it commits each chunk.
    const std::atomic<bool>* pCancel = nullptr;
    // A range whose X times the formulae exceed this is not run at all.
    std::uint64_t nMaxValues = std::numeric_limits<std::uint64_t>::max();
    // Hears the run's progress.
    IGenerationObserver* pProgress = nullptr;
    // The pool whose threads do the work; null for threads of the run's own.
    CWorkerPool* pPool = nullptr;
    // The format whose checks the run makes as if it wrote it, so that it
    // reports what Generate in that format would (CGenerationRun::
    // SetCheckedFormat); none by default.
    int nCheckedFormat = kFormatNone;
};

struct CCollectResult {
    CValueSeries series;
    // The run's report, as Generate would show it; none after a run that
    // ended without an error, or was cancelled.
    std::optional<CNotice> notice;
    bool bCancelled = false;
    // The range holds more values than nMaxValues; nothing was run.
    bool bTooMany = false;
    std::uint64_t nValuesNeeded = 0;
};

// Runs the project (which receives its m_dValue and input file fields as a
// run gives them) and keeps every formula's value at every X.
CCollectResult CollectValues(CProject& project, const CProjectSettings& settings,
                             const CCollectOptions& options);
