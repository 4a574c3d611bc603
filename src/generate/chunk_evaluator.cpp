#include "generate/chunk_evaluator.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "expr/functions.h"
#include "generate/run_sizing.h"
#include "generate/value_rows.h"
#include "model/data_sizes.h"
#include "model/text.h"

// A sequential run goes X by X and, within an X, formula by formula in list
// order, and stops after the first formula whose evaluation or output fails.
// A block goes formula by formula, each over all its lanes, in the order of
// their numbers, so that every formula a reference names (always one with a
// smaller number) is computed first: one earlier in the list is read at the
// same lane, one later in the list at the lane before, as the sequential run
// finds it.
//
// The first failure of a block is the earliest (lane, list position) at which
// a formula fails. Once one is known, a formula is computed only at the lanes
// the sequential run reaches before it: the lanes before the failing one,
// and that lane too for a formula earlier in the list. So no formula is ever
// computed from a value the sequential run would not have, and every later
// failure found is an earlier one.

namespace {

// How many of the n values lie outside each of the two open intervals (NaN
// lies outside both). Counted in doubles, four lanes at a time, so that the
// compiler makes vector compares of the loop without branches; a block's
// counts are far below 2^53, so the doubles hold them exactly.
std::array<std::uint64_t, 2> CountOutside(const double* pValues, std::size_t n,
                                          CSizeView::CInterval a, CSizeView::CInterval b) {
    constexpr std::size_t kLanes = 4;
    double outsideA[kLanes] = {};
    double outsideB[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            const double v = pValues[i + k];
            outsideA[k] += v > a.dBelow && v < a.dAbove ? 0.0 : 1.0;
            outsideB[k] += v > b.dBelow && v < b.dAbove ? 0.0 : 1.0;
        }
    }
    for (; i < n; ++i) {
        const double v = pValues[i];
        outsideA[0] += v > a.dBelow && v < a.dAbove ? 0.0 : 1.0;
        outsideB[0] += v > b.dBelow && v < b.dAbove ? 0.0 : 1.0;
    }
    return {static_cast<std::uint64_t>(outsideA[0] + outsideA[1] + outsideA[2] + outsideA[3]),
            static_cast<std::uint64_t>(outsideB[0] + outsideB[1] + outsideB[2] + outsideB[3])};
}

}  // namespace

CRunPlan::CRunPlan(const CProject& project, const CProjectSettings& settings, CInputFiles& inputs,
                   const IOutputFormat& format, std::optional<CFormulaRefusal> refusal)
    : project(project),
      inputs(inputs),
      format(format),
      names(project),
      nStart(ConvertRangeText(settings.m_strRangeStart)),
      nStep(ConvertRangeText(settings.m_strRangeStep)),
      refusal(std::move(refusal)) {
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const CFormula& formula = *formulas[k];
        programs.push_back(formula.m_bIsFormula
                               ? CProgram::Parse(formula.m_strExpression, formula.m_nId, project,
                                                 settings, k, &names)
                               : CProgram());
        bReadsEarlier = bReadsEarlier || programs.back().ReadsEarlierValues();
        initialValues.push_back(formula.m_dValue);
    }
    order.resize(formulas.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return formulas[a]->m_nId < formulas[b]->m_nId;
    });
}

void CRunPlan::CountMisfits() {
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        if (formulas[k]->m_bIncluded) {
            misfitFormulae.push_back(k);
            misfitViews.emplace_back(formulas[k]->m_nDataSize, false);
            misfitViews.emplace_back(formulas[k]->m_nDataSize, true);
        }
    }
}

CChunkEvaluator::CChunkEvaluator(const CRunPlan& plan)
    : m_plan(plan), m_nFormulas(plan.project.m_formulas.size()), m_x(plan.nBlockX) {
    std::size_t nHeight = 1;
    for (const CProgram& program : plan.programs) {
        nHeight = std::max(nHeight, program.GetStackHeight());
    }
    m_stack.Reserve(nHeight, plan.nBlockX);
    // One array for all: formula k's values start at k * nStride.
    const std::size_t nStride = BlockStride(plan.nBlockX);
    m_storage.assign(m_nFormulas * nStride, 0.0);
    for (std::size_t k = 0; k < m_nFormulas; ++k) {
        m_values.push_back(m_storage.data() + k * nStride);
        // Before the first X, a formula holds the value the run found.
        m_values[k][0] = plan.initialValues[k];
        m_lanes.push_back(m_values[k] + 1);
        m_earlier.push_back(m_values[k]);
        m_itemSizes.push_back(
            static_cast<std::size_t>(DataSizeBytes(plan.project.m_formulas[k]->m_nDataSize)));
    }
    m_inputBytes.resize(m_nFormulas);
}

bool CChunkEvaluator::Make(CChunk& chunk) {
    // A cancelled run ends the functions' long loops too.
    const CFunctionCancelScope cancelScope(m_plan.pCancel);
    chunk.encoded.Clear();
    chunk.rowText.clear();
    chunk.rowEnds.clear();
    if (m_plan.bKeepValues) {
        chunk.values.resize(m_nFormulas * chunk.nCount);
    }
    chunk.nComplete = 0;
    chunk.bFailed = false;
    chunk.bCancelled = false;
    chunk.misfitCounts.assign(m_plan.misfitViews.size(), 0);
    chunk.firstMisfits.assign(m_plan.misfitViews.size(), CRunPlan::kNone);
    // The items of every input file for the whole chunk, in one read each.
    for (std::size_t f = 0; f < m_nFormulas; ++f) {
        if (!m_plan.project.m_formulas[f]->m_bIsFormula) {
            m_plan.inputs.ReadItems(f, chunk.nFirst, chunk.nCount, m_inputBytes[f]);
        }
    }
    for (std::size_t nDone = 0; nDone < chunk.nCount;) {
        if (IsCancelled()) {
            chunk.bCancelled = true;
            return false;
        }
        const std::uint64_t k = chunk.nFirst + nDone;
        const std::size_t n = std::min(m_plan.nBlockX, chunk.nCount - nDone);
        const CFailure failure = EvaluateBlock(k, nDone, n);
        if (IsCancelled()) {
            chunk.bCancelled = true;  // the block may hold values of loops cut short
            return false;
        }
        AppendComplete(chunk, k, failure.nLane);
        if (failure.nLane < n) {
            AppendFailed(chunk, k, failure);
            return false;
        }
        // The last lane is the X before the next block.
        for (double* values : m_values) {
            values[0] = values[n];
        }
        nDone += n;
    }
    TakeRow(chunk.lastRow, 0);
    return true;
}

CChunkEvaluator::CFailure CChunkEvaluator::EvaluateBlock(std::uint64_t k, std::size_t nOffset,
                                                         std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        m_x[i] = static_cast<double>(m_plan.XAt(k + i));
    }
    CFailure first{n};
    if (m_plan.refusal) {
        first = {0, m_plan.refusal->nFormula, false, true};
    }
    const CProgram::CLanes lanes{m_x.data(), m_lanes.data(), m_earlier.data()};
    for (const std::size_t f : m_plan.order) {
        const CProgram& program = m_plan.programs[f];
        double* const pOut = m_values[f] + 1;
        if (!m_plan.project.m_formulas[f]->m_bIsFormula) {
            // Read for the whole chunk: every item, so that a file read
            // forward stays in step.
            m_plan.inputs.ItemValues(f, m_inputBytes[f].data() + nOffset * m_itemSizes[f], n, pOut);
            continue;
        }
        // The lanes the sequential run reaches for this formula.
        const bool bReachesFailingX =
            first.nLane < n && (f < first.nFormula || (f == first.nFormula && first.bOutput));
        const std::size_t nLimit = first.nLane + (bReachesFailingX ? 1 : 0);
        if (nLimit == 0) {
            continue;
        }
        std::size_t nStep = 0;
        const std::size_t nGood = program.Run(lanes, std::min(nLimit, n), pOut, m_stack, nStep);
        if (nGood < std::min(nLimit, n)) {
            if (f != first.nFormula) {
                first = {nGood, f, true, false, nStep};
            } else {
                first.bEvaluation = true;  // at the place where writing it fails too
                first.nStep = nStep;
            }
        }
    }
    return first;
}

void CChunkEvaluator::AppendComplete(CChunk& chunk, std::uint64_t k, std::size_t n) {
    const double* const* values = m_lanes.data();
    m_plan.format.Encode({values, n, k}, m_plan.bEnds, chunk.encoded);
    if (m_plan.bRowText) {
        AppendValueRows(m_plan.XAt(k), m_plan.nStep, values, m_nFormulas, n, chunk.rowText,
                        chunk.rowEnds);
    }
    if (m_plan.bKeepValues) {
        for (std::size_t f = 0; f < m_nFormulas; ++f) {
            std::copy_n(m_lanes[f], n, chunk.values.data() + f * chunk.nCount + chunk.nComplete);
        }
    }
    CountMisfits(chunk, n);
    chunk.nComplete += n;
}

// The n complete X of the block, which follow the chunk's nComplete X: both
// readings of a formula in one pass over its values.
void CChunkEvaluator::CountMisfits(CChunk& chunk, std::size_t n) const {
    for (std::size_t m = 0; m + 1 < m_plan.misfitViews.size(); m += 2) {
        const CSizeView& signedView = m_plan.misfitViews[m];
        const CSizeView& unsignedView = m_plan.misfitViews[m + 1];
        const double* const pValues = m_lanes[m_plan.misfitFormulae[m / 2]];
        const std::array<std::uint64_t, 2> counts =
            CountOutside(pValues, n, signedView.FitInterval(), unsignedView.FitInterval());
        for (std::size_t v = 0; v < 2; ++v) {
            if (counts[v] == 0) {
                continue;
            }
            if (chunk.misfitCounts[m + v] == 0) {
                std::size_t i = 0;
                while (m_plan.misfitViews[m + v].Fits(pValues[i])) {
                    ++i;
                }
                chunk.firstMisfits[m + v] = chunk.nComplete + i;
            }
            chunk.misfitCounts[m + v] += counts[v];
        }
    }
}

// The failing formula holds the value its evaluation gives on failure. A
// format that writes each X on its own writes the failing X too, up to and
// including the failing formula; the others keep nothing of it.
void CChunkEvaluator::AppendFailed(CChunk& chunk, std::uint64_t k, const CFailure& failure) {
    const std::size_t i = failure.nLane;
    const std::size_t f = failure.nFormula;
    chunk.evaluationFailure.reset();
    if (failure.bEvaluation) {
        const CProgram& program = m_plan.programs[f];
        m_values[f][1 + i] = program.GetFailureValue();
        chunk.strFailMessage = program.DescribeFailure(failure.nStep);
        if (!failure.bOutput) {
            chunk.evaluationFailure = {f, m_plan.XAt(k + i), chunk.strFailMessage,
                                       program.GetFailureSpan(failure.nStep),
                                       program.IsTextFailure(failure.nStep)};
        }
    }
    if (failure.bOutput) {
        chunk.strFailMessage = m_plan.refusal->strMessage;
    }
    std::vector<const double*> lane(m_nFormulas);
    for (std::size_t g = 0; g < m_nFormulas; ++g) {
        lane[g] = m_lanes[g] + i;
    }
    chunk.bFailedXEncoded = m_plan.format.EncodeFailedX({lane.data(), 1, k + i}, f, chunk.encoded);
    chunk.bFailed = true;
    chunk.nFailFormula = f;
    TakeRow(chunk.failRow, 1 + i);
    // The X before the failing one: the lane before it, or the one before
    // the block.
    TakeRow(chunk.lastRow, i);
}

void CChunkEvaluator::TakeRow(std::vector<double>& row, std::size_t nAt) const {
    row.resize(m_nFormulas);
    for (std::size_t f = 0; f < m_nFormulas; ++f) {
        row[f] = m_values[f][nAt];
    }
}
