/*
 * Evaluates a list of formulas over a whole X range and keeps the values, so that a change to one
 * formula recomputes only that formula and those that depend on it. Build parses each formula,
 * records which formulas it reads, turns that table round to find readers, and evaluates
 * everything block by block. Rebase swaps in one new program, updates both tables and evaluates
 * again just the affected rows. Both need the reader index rebuilt after the inputs change and
 * before it is followed.
 */
#include "generate/kept_evaluation.h"

#include <numeric>
#include <utility>

#include "expr/functions.h"
#include "format/format_table.h"

namespace {

bool IsCancelled(const std::atomic<bool>* pCancel) {
    return pCancel != nullptr && pCancel->load(std::memory_order_relaxed);
}

}  // namespace

// Null with bCancelled false means that this project cannot be kept this way; null with bCancelled
// true means that the run was stopped.
std::unique_ptr<CKeptEvaluation> CKeptEvaluation::Build(const CProject& project,
                                                        const CProjectSettings& settings,
                                                        const std::atomic<bool>* pCancel,
                                                        bool& bCancelled) {
    bCancelled = false;
    const auto& formulas = project.m_formulas;
    const std::size_t nFormulas = formulas.size();
    const CXRange range = CXRange::Of(settings);
    const std::uint64_t nX = range.Count();
    // The test of nX against kMaxValues comes before the product, so nX + 1 cannot wrap to 0 and
    // slip under the limit.
    if (nFormulas == 0 || nX == 0 || !DescribeRangeError(range).empty() || nX >= kMaxValues ||
        nFormulas * (nX + 1) > kMaxValues) {
        return nullptr;
    }
    for (std::size_t f = 0; f < nFormulas; ++f) {
        // Numbers must rise strictly through the list, so 1, 2, 2 is refused as well as 2, 1.
        if (!formulas[f]->m_bIsFormula || (f > 0 && formulas[f]->m_nId <= formulas[f - 1]->m_nId)) {
            return nullptr;
        }
    }
    if (MakeListedFormat({project, settings})->RefusedFormula()) {
        return nullptr;
    }
    auto pBase = std::make_unique<CKeptEvaluation>(project, settings);
    CKeptEvaluation& base = *pBase;
    const CFunctionCancelScope cancelScope(pCancel);
    base.programs.reserve(nFormulas);
    base.inputBegin.reserve(nFormulas + 1);
    for (std::size_t f = 0; f < nFormulas; ++f) {
        base.programs.push_back(CProgram::Parse(formulas[f]->m_strExpression, formulas[f]->m_nId,
                                                project, settings, f, &base.names));
        const CProgram& program = base.programs.back();
        if (program.ReadsEarlierValues()) {
            return nullptr;
        }
        base.nHeight = std::max(base.nHeight, program.GetStackHeight());
        base.inputBegin.push_back(base.inputs.size());
        for (const CProgram::CFormulaReference& reference : program.GetFormulaReferences()) {
            base.inputs.push_back(reference.nFormula);
        }
        if (IsCancelled(pCancel)) {
            bCancelled = true;
            return nullptr;
        }
    }
    // The closing entry lets the inputs of formula f be inputBegin[f] to inputBegin[f + 1] for the
    // last formula too.
    base.inputBegin.push_back(base.inputs.size());
    base.IndexReaders();
    base.values.assign(nFormulas * base.nStride, 0.0);
    for (std::size_t f = 0; f < nFormulas; ++f) {
        // Slot 0 of a row holds the formula's starting value; the result for X index k goes to
        // slot k + 1.
        base.values[f * base.nStride] = formulas[f]->m_dValue;
    }
    base.x.resize(kBlockX);
    base.lanes.resize(nFormulas);
    base.earlier.resize(nFormulas);
    base.valid.assign(nFormulas, base.nX);
    base.fails.assign(nFormulas, base.nX);
    std::vector<std::size_t> all(nFormulas);
    std::iota(all.begin(), all.end(), std::size_t{0});
    if (!base.Evaluate(all, pCancel)) {
        bCancelled = true;
        return nullptr;
    }
    return pBase;
}

// Inverts inputs by a counting sort: count the readers of each formula, sum the counts into
// offsets, then fill. With formula 1 reading 0, and 2 reading 0 and 1, inputs is 0, 0, 1;
// readerBegin becomes 0, 2, 3, 3 and readers 1, 2, 2.
void CKeptEvaluation::IndexReaders() {
    const std::size_t nFormulas = programs.size();
    readerBegin.assign(nFormulas + 1, 0);
    for (const std::size_t nRead : inputs) {
        ++readerBegin[nRead + 1];
    }
    for (std::size_t f = 0; f < nFormulas; ++f) {
        readerBegin[f + 1] += readerBegin[f];
    }
    readers.resize(inputs.size());
    std::vector<std::size_t> nextReader(readerBegin.begin(), readerBegin.end() - 1);
    for (std::size_t f = 0; f < nFormulas; ++f) {
        for (std::size_t r = inputBegin[f]; r < inputBegin[f + 1]; ++r) {
            readers[nextReader[inputs[r]]++] = f;
        }
    }
}

// Adds direct and indirect readers, each once. The list grows while it is walked, hence the index
// instead of iterators, which push_back could invalidate. Sorting puts a formula after any
// lower-indexed one it reads, as Evaluate runs them in the given order within each block.
std::vector<std::size_t> CKeptEvaluation::WithReaders(std::vector<std::size_t> which) const {
    std::vector<char> taken(programs.size(), 0);
    for (const std::size_t f : which) {
        taken[f] = 1;
    }
    for (std::size_t i = 0; i < which.size(); ++i) {
        const std::size_t f = which[i];
        for (std::size_t r = readerBegin[f]; r < readerBegin[f + 1]; ++r) {
            if (taken[readers[r]] == 0) {
                taken[readers[r]] = 1;
                which.push_back(readers[r]);
            }
        }
    }
    std::sort(which.begin(), which.end());
    return which;
}

// Recomputes the rows in which and leaves the others as they are. valid[f] is the X index where
// usable values end, fails[f] the one where f itself failed; nX means neither happened. On a
// cancel the rows are only partly filled although valid may still say nX.
bool CKeptEvaluation::Evaluate(const std::vector<std::size_t>& which,
                               const std::atomic<bool>* pCancel) {
    const std::size_t nFormulas = programs.size();
    std::vector<double*> starts(nFormulas);
    for (std::size_t f = 0; f < nFormulas; ++f) {
        starts[f] = values.data() + f * nStride;
    }
    for (const std::size_t f : which) {
        valid[f] = nX;
        fails[f] = nX;
    }
    stack.Reserve(nHeight, kBlockX);
    for (std::size_t b = 0; b < nX; b += kBlockX) {
        if (IsCancelled(pCancel)) {
            return false;
        }
        PointAt(starts, b);
        const std::size_t nEnd = std::min(nX, b + kBlockX);
        for (const std::size_t f : which) {
            std::size_t nLimit = std::min(nEnd, valid[f]);
            for (std::size_t r = inputBegin[f]; r < inputBegin[f + 1]; ++r) {
                nLimit = std::min(nLimit, valid[inputs[r]]);
            }
            if (nLimit <= b) {
                valid[f] = std::min(valid[f], nLimit);
                continue;
            }
            std::size_t nStep = 0;
            const std::size_t nGood = Run(programs[f], b, nLimit - b, starts[f] + 1 + b, nStep);
            // Only a stop before nLimit is the formula's own failure. If a block ends at 100 and
            // an input is valid to 60, reaching 60 sets valid to 60 and leaves fails alone;
            // stopping at 40 sets both to 40.
            if (nGood < nLimit) {
                fails[f] = nGood;
            }
            if (nGood < nEnd) {
                valid[f] = nGood;
            }
        }
    }
    return true;
}

// Only the formula at nChanged is read anew: the X range, the starting values and the other
// programs stay as built. A false without bCancelled comes before the tables or values are
// touched; after a cancel the new program is in place but its values are incomplete.
bool CKeptEvaluation::Rebase(const CProject& project, const CProjectSettings& settings,
                             std::size_t nChanged, const std::atomic<bool>* pCancel,
                             bool& bCancelled) {
    bCancelled = false;
    const CFunctionCancelScope cancelScope(pCancel);
    const CFormula& formula = *project.m_formulas[nChanged];
    CProgram program = CProgram::Parse(formula.m_strExpression, formula.m_nId, project, settings,
                                       nChanged, &names);
    if (program.ReadsEarlierValues()) {
        return false;
    }
    // Its references in place of the old ones.
    std::vector<std::size_t> read;
    for (const CProgram::CFormulaReference& reference : program.GetFormulaReferences()) {
        read.push_back(reference.nFormula);
    }
    const std::size_t nBegin = inputBegin[nChanged];
    const std::size_t nOld = inputBegin[nChanged + 1] - nBegin;
    inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(nBegin),
                 inputs.begin() + static_cast<std::ptrdiff_t>(nBegin + nOld));
    inputs.insert(inputs.begin() + static_cast<std::ptrdiff_t>(nBegin), read.begin(), read.end());
    for (std::size_t f = nChanged + 1; f < inputBegin.size(); ++f) {
        // Offsets 0, 0, 1, 3 become 0, 0, 2, 4 when formula 1 goes from one reference to two.
        // Subtracting first cannot go below zero, as these offsets already include the old
        // references.
        inputBegin[f] = inputBegin[f] - nOld + read.size();
    }
    IndexReaders();
    // The height never shrinks, since another program may still need it.
    nHeight = std::max(nHeight, program.GetStackHeight());
    programs[nChanged] = std::move(program);
    if (!Evaluate(WithReaders({nChanged}), pCancel)) {
        bCancelled = true;
        return false;
    }
    return true;
}
