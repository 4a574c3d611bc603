#include "generate/chunk_evaluator.h"

#include <algorithm>
#include <numeric>

#include "expr/functions.h"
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

CChunkEvaluator::CChunkEvaluator(const CRunPlan& plan)
    : m_plan(plan), m_nFormulas(plan.project.m_formulas.size()), m_x(plan.nBlockX) {
    std::size_t nHeight = 1;
    for (const CProgram& program : plan.programs) {
        nHeight = std::max(nHeight, program.GetStackHeight());
    }
    m_stack.Reserve(nHeight, plan.nBlockX);
    // One array for all: formula k's values start at k * nStride. The
    // stride keeps two formulae's lanes far from a multiple of 4 KiB apart,
    // where copying from one to the other is many times slower.
    const std::size_t nStride = plan.nBlockX + 1 + 256;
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
            AppendFailed(chunk, failure);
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
    chunk.nComplete += n;
}

// Nothing of the failing X is written. The failing formula holds the value
// its evaluation gives on failure.
void CChunkEvaluator::AppendFailed(CChunk& chunk, const CFailure& failure) {
    const std::size_t i = failure.nLane;
    const std::size_t f = failure.nFormula;
    if (failure.bEvaluation) {
        m_values[f][1 + i] = m_plan.programs[f].GetFailureValue();
        chunk.strFailMessage = m_plan.programs[f].DescribeFailure(failure.nStep);
    }
    if (failure.bOutput) {
        chunk.strFailMessage = m_plan.refusal->strMessage;
    }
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
