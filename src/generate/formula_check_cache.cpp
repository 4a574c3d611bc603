#include "generate/formula_check_cache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "expr/functions.h"
#include "expr/name_index.h"
#include "format/format_table.h"
#include "format/written_value.h"
#include "format/x_range.h"
#include "model/project_copy.h"
#include "model/text.h"

// A run stops at its first failure in X order, and within one X at the
// first formula in list order that fails. So its first failure is the
// smallest (X, formula) of the formulae's own first failures, each found as
// if the run went on past the others'. That is what is kept: every
// formula's values and its own first failing X. A formula's values from the
// X at which one it reads is no longer valid are left out: any failure of
// its own from there on is later than that one's. A key changes one text;
// the formulae that do not read it, directly or through others, keep their
// values and failures, and read only formulae like them. The changed
// formula and its readers are evaluated again, no further than the first
// failure of the others, which is all the run would reach.
//
// Kept only for projects whose run is this and nothing else: every formula
// an expression in rising numbers, reading no value of an X before, a range
// the run takes, and no formula that the format refuses; others are checked
// whole at every key.

namespace {

// Lanes evaluated at once.
constexpr std::size_t kBlockX = 512;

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

struct CFormulaCheckCache::CBase {
    CBase(const CProject& project, const CProjectSettings& settings)
        : names(project), range(CXRange::Of(settings)), nX(range.Count()), nStride(nX + 1) {}

    CNameIndex names;
    CXRange range;
    std::size_t nX;
    std::size_t nStride;              // from one formula's values to the next's
    std::vector<CProgram> programs;   // by list index
    std::vector<double> values;       // formula f: [f * nStride] before the range, then each X
    std::vector<std::size_t> valid;   // by list index: X from the first that hold its values
    std::vector<std::size_t> fails;   // by list index: its first failing X; nX for none
    std::vector<std::size_t> inputs;  // the formulae each reads: from inputBegin[f]
    std::vector<std::size_t> inputBegin;
    std::vector<std::size_t> readers;  // the formulae that read each: from readerBegin[f]
    std::vector<std::size_t> readerBegin;
    std::size_t nHeight = 1;
    CProgramStack stack;
    std::vector<double> x;  // X at the lanes of one block
    std::vector<const double*> lanes;
    std::vector<const double*> earlier;

    // Null for a project that the kept evaluation does not serve; bCancelled
    // when pCancel ended the build.
    static std::unique_ptr<CBase> Build(const CProject& project, const CProjectSettings& settings,
                                        const std::atomic<bool>* pCancel, bool& bCancelled);
    // The same for project, which differs from the one kept only in the text
    // of the formula at list index nChanged: that formula and those that
    // read it evaluated again. False when the new text is one the kept
    // evaluation does not serve, or pCancel ended it (bCancelled); the kept
    // evaluation is then of no use.
    bool Rebase(const CProject& project, const CProjectSettings& settings, std::size_t nChanged,
                const std::atomic<bool>* pCancel, bool& bCancelled);
    // Who reads whom, from inputs.
    void IndexReaders();
    // The formulae of which (in list order) and every one that reads them,
    // directly or through others, in list order.
    std::vector<std::size_t> WithReaders(std::vector<std::size_t> which) const;
    // Evaluates the formulae of which (in list order) over the range, into
    // their values, valid X and failures; every formula that they read
    // holds its own. False when pCancel ended it.
    bool Evaluate(const std::vector<std::size_t>& which, const std::atomic<bool>* pCancel);

    // Points the lanes at block b, formula f's values at its pointer in
    // starts (its value before the range).
    void PointAt(const std::vector<double*>& starts, std::size_t b) {
        for (std::size_t f = 0; f < starts.size(); ++f) {
            earlier[f] = starts[f] + b;
            lanes[f] = starts[f] + b + 1;
        }
        const std::size_t n = std::min(kBlockX, nX - b);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<double>(range.XAt(b + i));
        }
    }

    // Runs program from X index b over n lanes into pOut (the lane of b);
    // the X index of its failure, or b + n.
    std::size_t Run(const CProgram& program, std::size_t b, std::size_t n, double* pOut,
                    std::size_t& nStep) {
        const CProgram::CLanes block{x.data(), lanes.data(), earlier.data()};
        return b + program.Run(block, n, pOut, stack, nStep);
    }
};

std::unique_ptr<CFormulaCheckCache::CBase> CFormulaCheckCache::CBase::Build(
    const CProject& project, const CProjectSettings& settings, const std::atomic<bool>* pCancel,
    bool& bCancelled) {
    bCancelled = false;
    const auto& formulas = project.m_formulas;
    const std::size_t nFormulas = formulas.size();
    const CXRange range = CXRange::Of(settings);
    const std::uint64_t nX = range.Count();
    if (nFormulas == 0 || nX == 0 || !DescribeRangeError(range).empty() || nX >= kMaxKeptValues ||
        nFormulas * (nX + 1) > kMaxKeptValues) {
        return nullptr;
    }
    for (std::size_t f = 0; f < nFormulas; ++f) {
        if (!formulas[f]->m_bIsFormula || (f > 0 && formulas[f]->m_nId <= formulas[f - 1]->m_nId)) {
            return nullptr;
        }
    }
    if (MakeListedFormat({project, settings})->RefusedFormula()) {
        return nullptr;
    }
    auto pBase = std::make_unique<CBase>(project, settings);
    CBase& base = *pBase;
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
    base.inputBegin.push_back(base.inputs.size());
    base.IndexReaders();
    base.values.assign(nFormulas * base.nStride, 0.0);
    for (std::size_t f = 0; f < nFormulas; ++f) {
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

void CFormulaCheckCache::CBase::IndexReaders() {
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

std::vector<std::size_t> CFormulaCheckCache::CBase::WithReaders(
    std::vector<std::size_t> which) const {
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

bool CFormulaCheckCache::CBase::Evaluate(const std::vector<std::size_t>& which,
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

bool CFormulaCheckCache::CBase::Rebase(const CProject& project, const CProjectSettings& settings,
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
        inputBegin[f] = inputBegin[f] - nOld + read.size();
    }
    IndexReaders();
    nHeight = std::max(nHeight, program.GetStackHeight());
    programs[nChanged] = std::move(program);
    if (!Evaluate(WithReaders({nChanged}), pCancel)) {
        bCancelled = true;
        return false;
    }
    return true;
}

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
            m_pBase = CBase::Build(project, settings,
                                   pBuildCancel != nullptr ? pBuildCancel : pCancel, bCancelled);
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
    CBase& base = *m_pBase;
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
    base.stack.Reserve(std::max(base.nHeight, program.GetStackHeight()), kBlockX);
    std::size_t nOwnStep = 0;
    for (std::size_t b = 0; b < base.nX && b <= first.nLane; b += kBlockX) {
        if (IsCancelled(pCancel)) {
            return {{}, true, false};
        }
        base.PointAt(starts, b);
        for (const std::size_t f : again) {
            // As far as the run reaches: to the first failure's X, and at
            // that X only the formulae before it.
            const std::size_t nReach =
                std::min(base.nX, first.nLane + (f < first.nFormula ? 1 : 0));
            const std::size_t nEnd = std::min(nReach, b + kBlockX);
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
