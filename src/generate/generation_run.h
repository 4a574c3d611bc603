// One generation run: from the inclusion check to closing the files. The
// window and serivox-gen both drive this object; it never shows anything and
// returns the one box to show.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/program.h"
#include "format/output_format.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

class CWorkerPool;

// The caption of the box of a run that an internal failure ended (no memory
// left, say).
inline constexpr const char* kGenerationErrorCaption = "Generation Error...";

// The values of the X of one committed chunk whose formulae were all
// computed without an error, in X order, handed to an observer at once.
struct CValueBlock {
    std::uint64_t nFirst = 0;  // the run index of its first X (0: the range's start)
    std::size_t nCount = 0;
    std::int64_t nStart = 0;  // X at run index k is nStart + k * nStep
    std::int64_t nStep = 1;
    // The values of the formula at list index f: pValues[f * nStride + i]
    // at the block's X i.
    const double* pValues = nullptr;
    std::size_t nStride = 0;
    // RowText: the lines of the values table of these X (AppendValueRows);
    // use Rows.
    std::string_view rowText;
    std::size_t nRowsBegin = 0;             // where the line of X 0 begins in rowText
    const std::size_t* pRowEnds = nullptr;  // where the line of X i ends in rowText

    // RowText: the lines of X nBegin up to nEnd, not included.
    std::string_view Rows(std::size_t nBegin, std::size_t nEnd) const {
        const std::size_t nFrom = nBegin == 0 ? nRowsBegin : pRowEnds[nBegin - 1];
        const std::size_t nTo = nEnd == nBegin ? nFrom : pRowEnds[nEnd - 1];
        return rowText.substr(nFrom, nTo - nFrom);
    }
    const double* Column(std::size_t f) const { return pValues + f * nStride; }
    std::int32_t XAt(std::size_t i) const {
        return static_cast<std::int32_t>(nStart + static_cast<std::int64_t>(nFirst + i) * nStep);
    }
};

// Of the values that a run wrote as integers, those of one included formula
// that do not fit its rule (CSizeView::Fits): their rounded value lies
// outside the limits of the formula's width and signedness, so the file
// holds another number. Counted too: how many would not fit the same rule
// of the other signedness, so that a report can say when that one would
// hold them all (a byte table of 0 to 255 written signed).
struct CFormulaMisfits {
    std::size_t nFormula = 0;  // its list index
    std::uint64_t nCount = 0;
    std::int32_t nFirstX = 0;       // the first of them in run order, when nCount > 0
    bool bUnsigned = false;         // the rule written is unsigned
    std::uint64_t nOtherCount = 0;  // those of the other signedness

    bool operator==(const CFormulaMisfits&) const = default;
};

class IGenerationObserver {
public:
    // How the values of a run reach the observer. Handing them over costs
    // time, so an observer that only shows the progress takes none.
    enum class EValues {
        None,     // the progress only
        EachX,    // OnEndOfX after every X, the values in the formulae
        Blocks,   // OnValues after every committed chunk
        RowText,  // OnValues, with the lines of the values table made beside
    };

    virtual ~IGenerationObserver() = default;
    // The progress bar position, 0 to 9999 (of 10000), whenever it changes
    // (the position reached by the formulae of the X done so far). All calls
    // come on the thread that called Run.
    virtual void OnProgressPosition(int nPosition) = 0;
    // Only when the whole percentage changes: its text, such as "42%".
    virtual void OnProgressText(const std::string& strText) = 0;
    virtual EValues TakesValues() const { return EValues::EachX; }
    // EachX: after every X whose formulae were all computed without an
    // error, in X order, with each formula's m_dValue holding its value at
    // x. Returning false ends the run after this X, silently.
    virtual bool OnEndOfX(std::int32_t x, const CProject& project) {
        (void)x;
        (void)project;
        return true;
    }
    // Blocks and RowText: the same X, those of a committed chunk at once
    // (one X at once for frames, whose files are made one by one),
    // before the progress of their X is reported; never an empty block.
    // Returning the index of one of them ends the run after that X, as
    // OnEndOfX returning false does (serivox-gen --values --rows N): the
    // formulae are left at its values and nothing after it is written. None
    // goes on.
    virtual std::optional<std::size_t> OnValues(const CValueBlock& block) {
        (void)block;
        return std::nullopt;
    }
};

// An observer of a run that writes nothing: it takes the values in blocks
// (OnValues) and hands the progress on to another observer, if any.
class CBlockObserver : public IGenerationObserver {
public:
    explicit CBlockObserver(IGenerationObserver* pProgress) : m_pProgress(pProgress) {}
    void OnProgressPosition(int nPosition) override {
        if (m_pProgress) {
            m_pProgress->OnProgressPosition(nPosition);
        }
    }
    void OnProgressText(const std::string& strText) override {
        if (m_pProgress) {
            m_pProgress->OnProgressText(strText);
        }
    }
    EValues TakesValues() const override { return EValues::Blocks; }

private:
    IGenerationObserver* m_pProgress;
};

// How a run spreads its work. Every choice gives the same files, values,
// reports and progress.
struct CRunParallelism {
    // Threads that do the work, the calling thread among them; 0 for one per
    // processor. With 1, and for a run of one chunk, the calling thread does
    // all the work, one chunk at a time.
    unsigned nThreads = 0;
    // X per chunk, 0 to size chunks by the bytes an X writes; X per block.
    std::size_t nChunkX = 0;
    std::size_t nBlockX = 512;
    // The pool whose threads do the work; null for one of the run's own,
    // whose threads end with the run.
    CWorkerPool* pPool = nullptr;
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

// Where a run stopped because a formula's evaluation failed: the formula
// (its list index), the X, the message as the run reports it, and the part
// of the formula's text that the failure belongs to (CProgram::
// GetFailureSpan), with whether the text is one the language rejects.
struct CEvaluationFailure {
    std::size_t nFormula = 0;
    std::int32_t x = 0;
    std::string strMessage;
    CTextSpan span;
    bool bTextFailure = false;
    bool operator==(const CEvaluationFailure&) const = default;
};

class CGenerationRun {
public:
    // settings are fixed for the whole run; pObserver may be null.
    CGenerationRun(CProject& project, const CProjectSettings& settings,
                   IGenerationObserver* pObserver);

    // The format the run writes, made from the same project and settings,
    // instead of the one of the settings' format index (an export: serivox-gen
    // -f NAME). It serves one Run.
    void SetFormat(std::unique_ptr<IOutputFormat> pFormat) { m_pFormat = std::move(pFormat); }
    // The format of the settings' format index, made here with options of
    // its own (serivox-gen -o -: an output descriptor): the run is one in
    // that format. Every format that writes integers tells its values that
    // do not fit, so this is SetFormat by another name. It serves one Run.
    void SetListedFormat(std::unique_ptr<IOutputFormat> pFormat) { SetFormat(std::move(pFormat)); }
    void SetParallelism(const CRunParallelism& parallelism) { m_parallelism = parallelism; }
    // A flag that another thread may set to end the run (checked between
    // blocks of X and between chunks); it must outlive the run.
    void SetCancelFlag(const std::atomic<bool>* pCancel) { m_pCancel = pCancel; }
    void SetFileRules(CRunFileRules rules) { m_rules = std::move(rules); }
    // Makes a run that writes nothing (format kFormatNone) make the checks
    // that writing in the format of index nFormat makes on the way (an
    // included formula that the format cannot write) and report them as
    // that run would. It still writes nothing; kFormatNone, the default,
    // adds no check.
    void SetCheckedFormat(int nFormat) { m_nCheckedFormat = nFormat; }

    // Performs the run and returns the box to show (always a warning with an
    // OK button), or none after a successful or cancelled run. Every
    // formula's m_dValue is left at the value of the last X that reached it.
    // The observer is called on this thread only. A single output file
    // takes the new contents only after a successful run: after a box, as
    // after a cancel, the file there before is left as it was, unless
    // OutputIncomplete says otherwise. Frames are written one by one: those
    // before the X that failed stay, each whole, and the failing X's frame
    // holds the lines up to the failing formula's. An exception on any of
    // the run's threads ends the run with the kGenerationErrorCaption box,
    // its output left as a failed run leaves it.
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
    // After a successful run in a format that writes integers (every one but
    // the frames): for every included formula that it writes, in list order,
    // its values that do not fit. Empty for frames and for no format.
    const std::vector<CFormulaMisfits>& GetMisfits() const { return m_misfits; }
    // After a run whose report is a formula's failed evaluation: where it
    // failed. None after any other end, also when writing the formula failed
    // at the same X (the report names that).
    const std::optional<CEvaluationFailure>& GetEvaluationFailure() const {
        return m_evaluationFailure;
    }

private:
    std::unique_ptr<IOutputFormat> m_pFormat;
    CProject& m_project;
    const CProjectSettings& m_settings;
    IGenerationObserver* m_pObserver;
    CRunParallelism m_parallelism;
    const std::atomic<bool>* m_pCancel = nullptr;
    CRunFileRules m_rules;
    int m_nCheckedFormat = kFormatNone;
    bool m_bCancelled = false;
    std::int32_t m_nCancelledX = 0;
    bool m_bOutputIncomplete = false;
    std::vector<CFormulaMisfits> m_misfits;
    std::optional<CEvaluationFailure> m_evaluationFailure;
};
