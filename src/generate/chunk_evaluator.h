// The work of one chunk of a generation run: every formula over blocks of its
// X, evaluated and encoded into memory, ending exactly where the sequential
// run would stop at a failure. Chunks are independent of each other unless a
// formula reads another's value one X earlier or an input file must be read
// forward; then they must be made in order, by one evaluator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "expr/lane_memory.h"
#include "expr/program.h"
#include "format/output_format.h"
#include "format/x_range.h"
#include "generate/input_files.h"
#include "generate/value_fit.h"
#include "model/project.h"
#include "model/project_settings.h"

// What a run evaluates, fixed for the whole run and shared by its workers.
struct CRunPlan {
    // refusal: the included formula that the run's format cannot write, if
    // any: writing it fails at every X.
    CRunPlan(const CProject& project, const CProjectSettings& settings, CInputFiles& inputs,
             const IOutputFormat& format, std::optional<CFormulaRefusal> refusal);

    const CProject& project;
    CInputFiles& inputs;
    const IOutputFormat& format;     // encodes the complete X of each block
    CNameIndex names;                // every reference of the run is found here
    CXRange range;                   // the X of the run
    std::vector<CProgram> programs;  // by list index; empty for file input
    std::vector<std::size_t> order;  // list indices by rising number: references come first
    std::optional<CFormulaRefusal> refusal;
    std::vector<double> initialValues;  // every formula's m_dValue before the run
    bool bReadsEarlier = false;         // some formula reads another's previous value
    bool bReadsX = true;                // some formula reads X: the blocks fill its lanes
    // By list index: where the formula's values are the items of an input
    // file as read, of its own data size (a file input, or a plain
    // reference at the same X to a formula whose values are such items),
    // the list index of that file input; kNone elsewhere.
    std::vector<std::size_t> itemSources;
    // By list index: whether the blocks compute the formula's values. Those
    // of items that nothing reads as values (the format writes them from
    // the items, EncodesItems, or not at all) are not computed: where a row
    // of values needs one, it is found from its item.
    std::vector<char> computed;
    std::size_t nBlockX = 512;
    bool bKeepValues = false;  // keep every X's values (observed X, a format that takes them)
    bool bEnds = false;        // mark where each X's bytes end (X committed apart)
    bool bRowText = false;     // make the lines of the values table too
    const std::atomic<bool>* pCancel = nullptr;
    // The formulae, by list index, that the format writes as integers, whose
    // values that do not fit each chunk counts, by the rule of the format and
    // by the same rule with the other signedness; and the views that tell
    // it, two for each (the format's first). Empty unless CountMisfits was
    // called.
    std::vector<std::size_t> misfitFormulae;
    std::vector<CSizeView> misfitViews;
    // Has every chunk count the misfits of every formula that the format
    // writes as integers.
    void CountMisfits();
    // Works out which lanes the blocks fill, once bKeepValues and bRowText
    // are set and the input files are open.
    void PlanLanes();

    static constexpr std::size_t kNone = CProgram::kNoFormula;

    std::int32_t XAt(std::uint64_t k) const { return range.XAt(k); }
};

// One chunk of X, as made by a worker and committed in order.
struct CChunk {
    std::uint64_t nFirst = 0;  // run index of its first X
    std::size_t nCount = 0;
    // What the format made of the complete X.
    CEncodedX encoded;
    // The lines of the values table of the complete X, when asked for, and
    // where each ends.
    std::string rowText;
    std::vector<std::size_t> rowEnds;
    std::size_t nComplete = 0;  // X from the first whose every formula was computed
    bool bFailed = false;       // the X after those failed
    // The format encoded the failing X (up to its failing formula) after the
    // complete ones, to be taken as they are.
    bool bFailedXEncoded = false;
    std::size_t nFailFormula = 0;
    std::string strFailMessage;
    // When the failure is the formula's evaluation (and not its output).
    std::optional<CEvaluationFailure> evaluationFailure;
    // When reading an input file failed at the X after the complete ones:
    // the text of the File Error box (without the output file text).
    std::string strReadFailure;
    std::vector<double> lastRow;  // every formula's value at the last complete X
    std::vector<double> failRow;  // at the failing X: valid up to the failing formula
    // When values are kept: formula f's value at the chunk's complete X i
    // is values[f * nCount + i].
    std::vector<double> values;
    // By position in CRunPlan::misfitViews: how many of that formula's
    // values at the complete X do not fit in that view, and the first of them
    // (an X of the chunk; kNone when there is none).
    std::vector<std::uint64_t> misfitCounts;
    std::vector<std::size_t> firstMisfits;
    bool bCancelled = false;

    double ValueAt(std::size_t f, std::size_t i) const { return values[f * nCount + i]; }
};

class CChunkEvaluator {
public:
    explicit CChunkEvaluator(const CRunPlan& plan);

    // Makes chunk.nCount X from run index chunk.nFirst into chunk. False when
    // the chunk failed (or was cancelled), so no later chunk is needed.
    bool Make(CChunk& chunk);

private:
    struct CFailure {
        std::size_t nLane;
        std::size_t nFormula = CRunPlan::kNone;
        bool bEvaluation = false;  // the evaluation failed there
        bool bOutput = false;      // writing the formula failed there
        std::size_t nStep = 0;
    };

    // Evaluates the block of n X from run index k, lane nOffset of the
    // chunk; the first failure, with nLane n when there is none.
    CFailure EvaluateBlock(std::uint64_t k, std::size_t nOffset, std::size_t n);
    void AppendComplete(CChunk& chunk, std::uint64_t k, std::size_t n);
    void AppendFailed(CChunk& chunk, std::uint64_t k, const CFailure& failure);
    // The n complete X of the block, which follow the chunk's nComplete X:
    // the low bits of every formula whose misfits are counted, made and
    // counted in one pass over its values (or counted from its items).
    void ConvertAndCount(CChunk& chunk, std::size_t n);
    // Those of the pair of views from nPair of a formula whose values are
    // not computed, from its items.
    void CountItemMisfits(CChunk& chunk, std::size_t nPair, std::size_t n) const;
    void TakeRow(std::vector<double>& row, std::size_t nAt) const;
    // The values that are not computed, at lane nLane of the chunk, into
    // place nAt of every formula's values (0 the X before the block, 1 + i
    // lane i).
    void FillFromItems(std::size_t nLane, std::size_t nAt);
    // The items of the formula at list index f at lane nLane of the chunk.
    const unsigned char* ItemsAt(std::size_t f, std::size_t nLane) const {
        const std::size_t nSource = m_plan.itemSources[f];
        return m_inputBytes[nSource].data() + nLane * m_itemSizes[nSource];
    }
    bool IsCancelled() const {
        return m_plan.pCancel != nullptr && m_plan.pCancel->load(std::memory_order_relaxed);
    }

    const CRunPlan& m_plan;
    std::size_t m_nFormulas;
    // The lanes each start a page (lane_memory.h).
    CLaneMemory<double> m_x;
    // i steps of X at lane i, for filling the X of a block.
    CLaneMemory<double> m_steps;
    // By list index: [0] the value one X before the block, [1 + i] lane i.
    std::vector<double*> m_values;
    CLaneMemory<double> m_storage;  // the first formula's lane 0 starts a page
    std::vector<const double*> m_lanes;
    std::vector<const double*> m_earlier;
    CProgramStack m_stack;
    // By list index: the bytes of the chunk's items of a file input, and
    // the size of one.
    std::vector<std::vector<unsigned char>> m_inputBytes;
    std::vector<std::size_t> m_itemSizes;
    // By list index: the items of a block's formulae, for the format.
    std::vector<CItemLane> m_itemLanes;
    bool m_bHasItems = false;  // some formula's values are items
    // By list index, null where none: the low bits of a block's values of
    // the formulae whose misfits are counted, for the format.
    std::vector<std::uint32_t*> m_bitLanes;
    CLaneMemory<std::uint32_t> m_bitStorage;
};
