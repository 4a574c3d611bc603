#include "generate/formula_check_cache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "expr/functions.h"
#include "expr/name_index.h"
#include "format/format_table.h"
#include "format/written_value.h"
#include "format/x_range.h"
#include "generate/kept_evaluation.h"
#include "model/project_copy.h"
#include "model/text.h"

// The kept evaluation (kept_evaluation.h) answers a key whose formula and
// readers it evaluates again; a project it does not serve is checked whole.

namespace {

// The first failure of the run so far: X index and list index; nLane equal
// to the number of X for none.
struct CFirst {
    std::size_t nLane = 0;
    std::size_t nFormula = 0;

    bool IsBefore(std::size_t nOtherLane, std::size_t nOtherFormula) const {
        return nLane < nOtherLane || (nLane == nOtherLane && nFormula < nOtherFormula);
    }
};

// How a project differs from the one kept: in at most the text of one
// formula (which, when one does), or otherwise (bOnlyText false).
struct CTextChange {
    bool bOnlyText = false;
    std::optional<std::size_t> nFormula;
};

CTextChange FindTextChange(const CProject& kept, const CProject& project) {
    if (kept.m_formulas.size() != project.m_formulas.size()) {
        return {};
    }
    CTextChange change{true, std::nullopt};
    for (std::size_t k = 0; k < kept.m_formulas.size(); ++k) {
        const CFormula& before = *kept.m_formulas[k];
        const CFormula& now = *project.m_formulas[k];
        // Bit for bit: a run sets them, NaN among them.
        if (std::memcmp(&before.m_dValue, &now.m_dValue, sizeof(double)) != 0) {
            return {};
        }
        if (HaveSameStoredFields(before, now)) {
            continue;
        }
        if (change.nFormula || before.m_strExpression == now.m_strExpression) {
            return {};
        }
        std::unique_ptr<CFormula> pOtherwise = CopyFormula(now);
        pOtherwise->m_strExpression = before.m_strExpression;
        if (!HaveSameStoredFields(before, *pOtherwise)) {
            return {};
        }
        change.nFormula = k;
    }
    return change;
}

bool IsCancelled(const std::atomic<bool>* pCancel) {
    return pCancel != nullptr && pCancel->load(std::memory_order_relaxed);
}

}  // namespace

CFormulaCheckCache::CFormulaCheckCache() = default;
CFormulaCheckCache::~CFormulaCheckCache() = default;

bool CFormulaCheckCache::Holds(const std::shared_ptr<const CProject>& pProject,
                               const CProjectSettings& settings, const CRunFileRules& rules) const {
    return m_pProject == pProject && m_settings == settings &&
           m_rules.strProjectPath == rules.strProjectPath &&
           m_rules.bStreamInputs == rules.bStreamInputs;
}

CFormulaCheckCache::CResult CFormulaCheckCache::CheckWhole(const CProject& project,
                                                           const CFormula& typed,
                                                           std::size_t nFormula,
                                                           const CProjectSettings& settings,
                                                           const CRunFileRules& rules,
                                                           const std::atomic<bool>* pCancel) const {
    CProject run = CopyProject(project);
    if (nFormula >= run.m_formulas.size()) {
        return {};
    }
    run.m_formulas[nFormula] = CopyFormula(typed);
    const CFormulaCheck check = CheckOwnFormulae(run, settings, rules, pCancel, nFormula);
    if (check.bCancelled) {
        return {{}, true, false};
    }
    return {DescribeFormulaCheck(check, run, nFormula), false, false};
}

CFormulaCheckCache::CResult CFormulaCheckCache::Check(
    const std::shared_ptr<const CProject>& pProject, const CFormula& typed, std::size_t nFormula,
    const CProjectSettings& settings, const CRunFileRules& rules, const std::atomic<bool>* pCancel,
    const std::atomic<bool>* pBuildCancel) {
    const CProject& project = *pProject;
    if (!Holds(pProject, settings, rules)) {
        const bool bSameSettings = m_pBase != nullptr && m_settings == settings &&
                                   m_rules.strProjectPath == rules.strProjectPath &&
                                   m_rules.bStreamInputs == rules.bStreamInputs;
        const CTextChange change =
            bSameSettings ? FindTextChange(*m_pProject, project) : CTextChange{};
        bool bCancelled = false;
        if (change.nFormula &&
            !m_pBase->Rebase(project, settings, *change.nFormula,
                             pBuildCancel != nullptr ? pBuildCancel : pCancel, bCancelled)) {
            m_pBase.reset();
            m_bBuilt = false;
            if (bCancelled) {
                m_pProject.reset();
                return {{}, true, false};
            }
        } else if (!change.bOnlyText) {
            m_pBase.reset();
            m_bBuilt = false;
        }
        m_pProject = pProject;
        m_settings = settings;
        m_rules = rules;
    }
    bool bBuilt = false;
    if (!m_bBuilt) {
        bool bCancelled = false;
        try {
            m_pBase = CKeptEvaluation::Build(
                project, settings, pBuildCancel != nullptr ? pBuildCancel : pCancel, bCancelled);
        } catch (const std::bad_alloc&) {
            // No memory to keep it: every key is checked whole.
            m_pBase.reset();
        }
        if (bCancelled) {
            return {{}, true, false};
        }
        m_bBuilt = true;
        bBuilt = true;
    }
    // The kept evaluation knows the list's names, numbers and kinds.
    const CFormula* pKept =
        nFormula < project.m_formulas.size() ? project.m_formulas[nFormula].get() : nullptr;
    if (m_pBase == nullptr || pKept == nullptr || !typed.m_bIsFormula ||
        typed.m_nId != pKept->m_nId || typed.m_strName != pKept->m_strName) {
        return CheckWhole(project, typed, nFormula, settings, rules, pCancel);
    }
    CKeptEvaluation& base = *m_pBase;
    const CFunctionCancelScope cancelScope(pCancel);
    const CProgram program = CProgram::Parse(typed.m_strExpression, typed.m_nId, project, settings,
                                             nFormula, &base.names);
    if (program.ReadsEarlierValues()) {
        return CheckWhole(project, typed, nFormula, settings, rules, pCancel);
    }
    const std::size_t nFormulas = project.m_formulas.size();
    // The formula and every one that reads it, directly or through others:
    // each reads only formulae before it, so they follow it in the list.
    const std::vector<std::size_t> again = base.WithReaders({nFormula});
    std::vector<char> changed(nFormulas, 0);
    for (const std::size_t f : again) {
        changed[f] = 1;
    }
    // The first failure of the others, which the changed ones do not change.
    CFirst first{base.nX, nFormulas};
    for (std::size_t f = 0; f < nFormulas; ++f) {
        if (changed[f] == 0 && base.fails[f] < base.nX && !first.IsBefore(base.fails[f], f)) {
            first = {base.fails[f], f};
        }
    }
    // The changed ones' values beside the kept ones.
    std::vector<double> changedValues(again.size() * base.nStride, 0.0);
    std::vector<double*> starts(nFormulas);
    for (std::size_t f = 0; f < nFormulas; ++f) {
        starts[f] = base.values.data() + f * base.nStride;
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
        starts[again[i]] = changedValues.data() + i * base.nStride;
        starts[again[i]][0] = project.m_formulas[again[i]]->m_dValue;
    }
    starts[nFormula][0] = typed.m_dValue;
    base.stack.Reserve(std::max(base.nHeight, program.GetStackHeight()), CKeptEvaluation::kBlockX);
    std::size_t nOwnStep = 0;
    for (std::size_t b = 0; b < base.nX && b <= first.nLane; b += CKeptEvaluation::kBlockX) {
        if (IsCancelled(pCancel)) {
            return {{}, true, false};
        }
        base.PointAt(starts, b);
        for (const std::size_t f : again) {
            // As far as the run reaches: to the first failure's X, and at
            // that X only the formulae before it.
            const std::size_t nReach =
                std::min(base.nX, first.nLane + (f < first.nFormula ? 1 : 0));
            const std::size_t nEnd = std::min(nReach, b + CKeptEvaluation::kBlockX);
            if (nEnd <= b) {
                continue;
            }
            std::size_t nStep = 0;
            const CProgram& run = f == nFormula ? program : base.programs[f];
            const std::size_t nGood = base.Run(run, b, nEnd - b, starts[f] + 1 + b, nStep);
            if (nGood < nEnd) {
                first = {nGood, f};
                if (f == nFormula) {
                    nOwnStep = nStep;
                }
            }
        }
    }
    if (IsCancelled(pCancel)) {
        return {{}, true, false};
    }
    // The note as the whole check makes it: the formula's failure when the
    // run stopped at it, else the failure of its text if any, else, when the
    // run went through, its values.
    std::optional<CEvaluationFailure> failure;
    if (first.nLane < base.nX && first.nFormula == nFormula) {
        failure = CEvaluationFailure{
            nFormula, base.range.XAt(first.nLane), program.DescribeFailure(nOwnStep),
            program.GetFailureSpan(nOwnStep), program.IsTextFailure(nOwnStep)};
    } else if (const std::optional<std::size_t> nStep = program.GetTextFailureStep()) {
        failure = CEvaluationFailure{nFormula, ConvertRangeText(settings.m_strRangeStart),
                                     program.DescribeFailure(*nStep),
                                     program.GetFailureSpan(*nStep), true};
    }
    std::optional<CFitTally> tally;
    if (first.nLane >= base.nX) {
        tally.emplace(CValueRule{}.ViewOf(typed));
        tally->AddValues(starts[nFormula] + 1, base.nX, base.range.XAt(0), base.range.nStep);
    }
    return {DescribeFormulaNote(project, typed, nFormula, failure ? &*failure : nullptr,
                                tally ? &*tally : nullptr),
            false, true, bBuilt};
}
