// One generation run: from the inclusion check to closing the files. The
// window and serivox-gen both drive this object; it never shows anything and
// returns the one box to show.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

class IGenerationObserver {
public:
    virtual ~IGenerationObserver() = default;
    // The progress bar position, 0 to 9999 (of 10000), whenever it changes
    // (the position reached by the formulae of the X done so far). All calls
    // come on the thread that called Run.
    virtual void OnProgressPosition(int nPosition) = 0;
    // Only when the whole percentage changes: its text, such as "42%".
    virtual void OnProgressText(const std::string& strText) = 0;
    // Whether OnEndOfX is wanted. Handing every X over costs time (the
    // values of every X are kept and stored into the formulae), so an
    // observer that only shows the progress says no.
    virtual bool ObservesEachX() const { return true; }
    // After every X whose formulae were all computed without an error, in X
    // order, with each formula's m_dValue holding its value at x. Returning
    // false ends the run after this X, silently (serivox-gen --values --rows N).
    virtual bool OnEndOfX(std::int32_t x, const CProject& project) {
        (void)x;
        (void)project;
        return true;
    }
};

// How a run spreads its work. Every choice gives the same files, values,
// reports and progress.
struct CRunParallelism {
    // Worker threads; 0 for one per processor. With 1 the calling thread
    // does all the work, one chunk at a time.
    unsigned nThreads = 0;
    // X per chunk, 0 to size chunks by the bytes an X writes; X per block.
    std::size_t nChunkX = 0;
    std::size_t nBlockX = 512;
};

// What a run is told of its surroundings besides the project and its
// settings.
struct CRunFileRules {
    // The project's own file, which no output of the run may be; empty for a
    // project that has none.
    std::string strProjectPath;
    // Whether input files that are no regular files (a pipe, a terminal, a
    // character device) are read, as a stream from where they stand. The
    // window refuses them: such a file can be read only once, and may wait
    // for its writer.
    bool bStreamInputs = false;
};

class CGenerationRun {
public:
    // settings are fixed for the whole run; pObserver may be null.
    CGenerationRun(CProject& project, const CProjectSettings& settings,
                   IGenerationObserver* pObserver);

    void SetParallelism(const CRunParallelism& parallelism) { m_parallelism = parallelism; }
    // A flag that another thread may set to end the run (checked between
    // blocks of X and between chunks); it must outlive the run.
    void SetCancelFlag(const std::atomic<bool>* pCancel) { m_pCancel = pCancel; }
    void SetFileRules(CRunFileRules rules) { m_rules = std::move(rules); }

    // Performs the run and returns the box to show (always a warning with an
    // OK button), or none after a successful or cancelled run. Every
    // formula's m_dValue is left at the value of the last X that reached it.
    // The observer is called on this thread only.
    std::optional<CNotice> Run();

    // Whether the run ended because the cancel flag was set: it has no box
    // to show, and its output file was left as it was (or absent), unless
    // OutputIncomplete says otherwise. Frame files written before stay.
    bool WasCancelled() const { return m_bCancelled; }
    // After a cancelled run: the X it had reached, the first whose output
    // was not kept.
    std::int32_t GetCancelledX() const { return m_nCancelledX; }
    // After a run that did not end well: whether the output file was written
    // in place (its folder takes no new file, or it has other hard links)
    // and is now incomplete.
    bool OutputIncomplete() const { return m_bOutputIncomplete; }

private:
    CProject& m_project;
    const CProjectSettings& m_settings;
    IGenerationObserver* m_pObserver;
    CRunParallelism m_parallelism;
    const std::atomic<bool>* m_pCancel = nullptr;
    CRunFileRules m_rules;
    bool m_bCancelled = false;
    std::int32_t m_nCancelledX = 0;
    bool m_bOutputIncomplete = false;
};
