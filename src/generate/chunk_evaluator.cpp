#include "generate/chunk_evaluator.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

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

// How many of the n items at p, of nSize bytes each with the most
// significant at nTop, have its top bit set, and the first of them (n when
// none). Counted without branches in 32 bits, a piece at a time, so that
// the compiler makes narrow vector code of the loop.
template <std::size_t nSize, std::size_t nTop>
std::pair<std::uint64_t, std::size_t> CountTopBits(const unsigned char* p, std::size_t n) {
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::uint64_t nCount = 0;
    for (std::size_t nDone = 0; nDone < n; nDone += kPiece) {
        const unsigned char* const pPiece = p + nDone * nSize + nTop;
        const std::size_t m = std::min(kPiece, n - nDone);
        std::uint32_t nPiece = 0;
        for (std::size_t i = 0; i < m; ++i) {
            nPiece += pPiece[i * nSize] >> 7;
        }
        nCount += nPiece;
    }
    std::size_t nFirst = 0;
    if (nCount != 0) {
        while ((p[nFirst * nSize + nTop] & 0x80) == 0) {
            ++nFirst;
        }
    }
    return {nCount, nCount == 0 ? n : nFirst};
}

using CTopBitCount = std::pair<std::uint64_t, std::size_t> (*)(const unsigned char*, std::size_t);

// By the item size and whether the most significant byte comes first.
CTopBitCount FindTopBitCount(std::size_t nSize, bool bMostSignificantFirst) {
    switch (nSize) {
        case 1:
            return &CountTopBits<1, 0>;
        case 2:
            return bMostSignificantFirst ? &CountTopBits<2, 0> : &CountTopBits<2, 1>;
        default:
            return bMostSignificantFirst ? &CountTopBits<4, 0> : &CountTopBits<4, 3>;
    }
}

}  // namespace

CRunPlan::CRunPlan(const CProject& project, const CProjectSettings& settings, CInputFiles& inputs,
                   const IOutputFormat& format, std::optional<CFormulaRefusal> refusal)
    : project(project),
      inputs(inputs),
      format(format),
      names(project),
      range(CXRange::Of(settings)),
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
    // Until PlanLanes: every lane filled.
    itemSources.assign(formulas.size(), kNone);
    computed.assign(formulas.size(), 1);
    order.resize(formulas.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return formulas[a]->m_nId < formulas[b]->m_nId;
    });
}

void CRunPlan::CountMisfits() {
    for (std::size_t k = 0; k < project.m_formulas.size(); ++k) {
        if (const CSizeView* pView = format.WrittenIntegers(k)) {
            misfitFormulae.push_back(k);
            misfitViews.push_back(*pView);
            misfitViews.push_back(pView->WithOtherSignedness());
        }
    }
}

void CRunPlan::PlanLanes() {
    const auto& formulas = project.m_formulas;
    const std::size_t nFormulas = formulas.size();
    bReadsX = std::any_of(programs.begin(), programs.end(),
                          [](const CProgram& program) { return program.ReadsX(); });
    // In rising numbers, a reference's formula comes before it.
    itemSources.assign(nFormulas, kNone);
    for (const std::size_t f : order) {
        const CFormula& formula = *formulas[f];
        if (FindDataSize(formula.m_nDataSize) == nullptr) {
            continue;
        }
        if (!formula.m_bIsFormula) {
            itemSources[f] = inputs.IsOpen(f) ? f : kNone;
            continue;
        }
        const std::optional<std::size_t> nTo = programs[f].GetPlainReference();
        if (nTo && formulas[*nTo]->m_nDataSize == formula.m_nDataSize) {
            itemSources[f] = itemSources[*nTo];
        }
    }
    // In falling numbers, every formula that may read a formula's values is
    // decided before it.
    computed.assign(nFormulas, 1);
    if (bKeepValues || bRowText) {
        return;
    }
    std::vector<char> read(nFormulas, 0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::size_t f = *it;
        computed[f] = itemSources[f] == kNone || read[f] != 0 || !format.EncodesItems(f);
        if (computed[f] != 0) {
            for (const CProgram::CFormulaReference& reference :
                 programs[f].GetFormulaReferences()) {
                read[reference.nFormula] = 1;
            }
        }
    }
}

CChunkEvaluator::CChunkEvaluator(const CRunPlan& plan)
    : m_plan(plan), m_nFormulas(plan.project.m_formulas.size()) {
    m_x.Assign(plan.nBlockX);
    // Every X of a run is a 32-bit number, so the doubles of X and of any
    // number of steps between two of them are exact.
    if (plan.bReadsX) {
        m_steps.Assign(plan.nBlockX);
        for (std::size_t i = 0; i < plan.nBlockX; ++i) {
            m_steps[i] = static_cast<double>(i) * static_cast<double>(plan.range.nStep);
        }
    }
    std::size_t nHeight = 1;
    for (const CProgram& program : plan.programs) {
        nHeight = std::max(nHeight, program.GetStackHeight());
    }
    m_stack.Reserve(nHeight, plan.nBlockX);
    // One array for all: formula k's values start at k * nStride.
    const std::size_t nStride = BlockStride(plan.nBlockX);
    m_storage.Assign(m_nFormulas * nStride, 0.0, 1);
    for (std::size_t k = 0; k < m_nFormulas; ++k) {
        m_values.push_back(m_storage.Data() + k * nStride);
        // Before the first X, a formula holds the value the run found.
        m_values[k][0] = plan.initialValues[k];
        m_lanes.push_back(m_values[k] + 1);
        m_earlier.push_back(m_values[k]);
        m_itemSizes.push_back(
            static_cast<std::size_t>(DataSizeBytes(plan.project.m_formulas[k]->m_nDataSize)));
    }
    // Bits for the computed formulae whose misfits are counted.
    m_bitLanes.assign(m_nFormulas, nullptr);
    std::size_t nBitLanes = 0;
    for (const std::size_t f : plan.misfitFormulae) {
        nBitLanes += plan.computed[f] != 0 ? 1 : 0;
    }
    m_bitStorage.Assign(nBitLanes * plan.nBlockX);
    std::size_t nBitLane = 0;
    for (const std::size_t f : plan.misfitFormulae) {
        if (plan.computed[f] != 0) {
            m_bitLanes[f] = m_bitStorage.Data() + plan.nBlockX * nBitLane++;
        }
    }
    m_inputBytes.resize(m_nFormulas);
    m_itemLanes.resize(m_nFormulas);
    for (std::size_t k = 0; k < m_nFormulas; ++k) {
        const std::size_t nSource = plan.itemSources[k];
        if (nSource != CRunPlan::kNone) {
            m_bHasItems = true;
            m_itemLanes[k].nSize = m_itemSizes[nSource];
            m_itemLanes[k].bMostSignificantFirst =
                ByteOrderOf(plan.project.m_formulas[nSource]->m_nByteOrder).bMostSignificantFirst;
        }
    }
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
    chunk.strReadFailure.clear();
    // The items of every input file for the whole chunk, in one read each.
    // A read that fails ends the chunk at the first X whose item it left
    // short (of the earliest formula there): the X before it are made.
    std::size_t nReadable = chunk.nCount;
    for (std::size_t f = 0; f < m_nFormulas; ++f) {
        if (!m_plan.project.m_formulas[f]->m_bIsFormula) {
            const CInputFiles::CItemsRead read =
                m_plan.inputs.ReadItems(f, chunk.nFirst, chunk.nCount, m_inputBytes[f]);
            if (read.nErrno != 0 && read.nItems < nReadable) {
                nReadable = read.nItems;
                chunk.strReadFailure = m_plan.inputs.DescribeReadFailure(f, read.nErrno);
            }
        }
    }
    for (std::size_t nDone = 0; nDone < nReadable;) {
        if (IsCancelled()) {
            chunk.bCancelled = true;
            return false;
        }
        const std::uint64_t k = chunk.nFirst + nDone;
        const std::size_t n = std::min(m_plan.nBlockX, nReadable - nDone);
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
        FillFromItems(nDone + n - 1, 0);
        nDone += n;
    }
    TakeRow(chunk.lastRow, 0);
    return chunk.strReadFailure.empty();
}

CChunkEvaluator::CFailure CChunkEvaluator::EvaluateBlock(std::uint64_t k, std::size_t nOffset,
                                                         std::size_t n) {
    if (m_plan.bReadsX) {
        const double dFirst = m_plan.XAt(k);
        for (std::size_t i = 0; i < n; ++i) {
            m_x[i] = dFirst + m_steps[i];
        }
    }
    CFailure first{n};
    if (m_plan.refusal) {
        first = {0, m_plan.refusal->nFormula, false, true};
    }
    const CProgram::CLanes lanes{m_x.Data(), m_lanes.data(), m_earlier.data()};
    for (const std::size_t f : m_plan.order) {
        const CProgram& program = m_plan.programs[f];
        double* const pOut = m_values[f] + 1;
        if (m_plan.computed[f] == 0) {
            continue;  // found from its items where needed
        }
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
    if (m_bHasItems) {
        for (std::size_t f = 0; f < m_nFormulas; ++f) {
            if (m_itemLanes[f].nSize != 0) {
                m_itemLanes[f].pBytes = ItemsAt(f, chunk.nComplete);
            }
        }
    }
    ConvertAndCount(chunk, n);
    m_plan.format.Encode(
        {values, n, k, m_bHasItems ? m_itemLanes.data() : nullptr, m_bitLanes.data()}, m_plan.bEnds,
        chunk.encoded);
    if (m_plan.bRowText) {
        AppendValueRows(m_plan.XAt(k), m_plan.range.nStep, values, m_nFormulas, n, chunk.rowText,
                        chunk.rowEnds);
    }
    if (m_plan.bKeepValues) {
        for (std::size_t f = 0; f < m_nFormulas; ++f) {
            std::copy_n(m_lanes[f], n, chunk.values.data() + f * chunk.nCount + chunk.nComplete);
        }
    }
    chunk.nComplete += n;
}

// Both signednesses of a formula's rule, with the conversion, in one pass
// over its values.
void CChunkEvaluator::ConvertAndCount(CChunk& chunk, std::size_t n) {
    for (std::size_t m = 0; m + 1 < m_plan.misfitViews.size(); m += 2) {
        const std::size_t f = m_plan.misfitFormulae[m / 2];
        if (m_plan.computed[f] == 0) {
            CountItemMisfits(chunk, m, n);
            continue;
        }
        const CSizeView& ownView = m_plan.misfitViews[m];
        const CSizeView& otherView = m_plan.misfitViews[m + 1];
        const double* const pValues = m_lanes[f];
        const CSizeView::CBlockMisfits block =
            ownView.ToLowBits(pValues, n, m_bitLanes[f], &otherView);
        const std::array<std::uint64_t, 2> counts = {block.nMisfits, block.nOutsideOther};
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

// A formula whose values are items of its own size (unsigned numbers that
// fill it), written by a rule of the whole size, always fits it unsigned;
// signed it fails for the items with the top bit set.
void CChunkEvaluator::CountItemMisfits(CChunk& chunk, std::size_t nPair, std::size_t n) const {
    const std::size_t f = m_plan.misfitFormulae[nPair / 2];
    const std::size_t m = nPair + (m_plan.misfitViews[nPair].IsSigned() ? 0 : 1);
    const CItemLane& item = m_itemLanes[f];
    const auto [nCount, nFirst] =
        FindTopBitCount(item.nSize, item.bMostSignificantFirst)(ItemsAt(f, chunk.nComplete), n);
    if (nCount == 0) {
        return;
    }
    if (chunk.misfitCounts[m] == 0) {
        chunk.firstMisfits[m] = chunk.nComplete + nFirst;
    }
    chunk.misfitCounts[m] += nCount;
}

// The failing formula holds the value its evaluation gives on failure. A
// format that writes each X on its own writes the failing X too, up to and
// including the failing formula; the others keep nothing of it.
void CChunkEvaluator::AppendFailed(CChunk& chunk, std::uint64_t k, const CFailure& failure) {
    const std::size_t i = failure.nLane;
    const std::size_t f = failure.nFormula;
    chunk.evaluationFailure.reset();
    // The complete X before it hold the chunk's nComplete first lanes.
    FillFromItems(chunk.nComplete, 1 + i);
    if (i > 0) {
        FillFromItems(chunk.nComplete - 1, i);
    }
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

void CChunkEvaluator::FillFromItems(std::size_t nLane, std::size_t nAt) {
    for (std::size_t f = 0; f < m_nFormulas; ++f) {
        if (m_plan.computed[f] == 0) {
            m_plan.inputs.ItemValues(m_plan.itemSources[f], ItemsAt(f, nLane), 1,
                                     m_values[f] + nAt);
        }
    }
}

void CChunkEvaluator::TakeRow(std::vector<double>& row, std::size_t nAt) const {
    row.resize(m_nFormulas);
    for (std::size_t f = 0; f < m_nFormulas; ++f) {
        row[f] = m_values[f][nAt];
    }
}
