// The formula field's check while a formula is typed: what the check of one
// state of a project found, formula by formula, kept between keys, so that
// the check of that project with one formula's text changed evaluates only
// that formula and the formulae that read it, and gives the note that a
// whole check (CheckOwnFormulae and DescribeFormulaCheck) gives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "expr/program.h"
#include "generate/formula_check.h"
#include "model/formula.h"
#include "model/project.h"
#include "model/project_settings.h"

struct CKeptEvaluation;

class CFormulaCheckCache {
public:
    struct CResult {
        CFormulaNote note;
        bool bCancelled = false;  // then the note is none
        // Whether the kept evaluation gave the note, rather than a whole
        // check (a project that it does not serve, or its first check).
        bool bFromCache = false;
        // Whether this check made the evaluation that is kept (the first
        // check of a project, or the first after one cancelled while it was
        // made).
        bool bBuilt = false;
    };

    CFormulaCheckCache();
    ~CFormulaCheckCache();
    CFormulaCheckCache(const CFormulaCheckCache&) = delete;
    CFormulaCheckCache& operator=(const CFormulaCheckCache&) = delete;

    // The note for the formula at list index nFormula of *pProject, with
    // typed (the formula as the window shows it, the text being typed
    // included) in its place. The project is not changed, and is kept until
    // a check of another project: the caller hands over a new one for every
    // change of it. pCancel, when set, ends the check early (bCancelled).
    // pBuildCancel, when given, ends the evaluation that is kept instead: a
    // check that a newer one of the same project replaces may then finish
    // that work for it. Not for use on two threads at once.
    CResult Check(const std::shared_ptr<const CProject>& pProject, const CFormula& typed,
                  std::size_t nFormula, const CProjectSettings& settings,
                  const CRunFileRules& rules, const std::atomic<bool>* pCancel,
                  const std::atomic<bool>* pBuildCancel = nullptr);

private:
    CResult CheckWhole(const CProject& project, const CFormula& typed, std::size_t nFormula,
                       const CProjectSettings& settings, const CRunFileRules& rules,
                       const std::atomic<bool>* pCancel) const;
    bool Holds(const std::shared_ptr<const CProject>& pProject, const CProjectSettings& settings,
               const CRunFileRules& rules) const;

    std::shared_ptr<const CProject> m_pProject;
    CProjectSettings m_settings;
    CRunFileRules m_rules;
    // The evaluation of m_pProject as it is; null when it serves no key
    // (see CKeptEvaluation::Build).
    std::unique_ptr<CKeptEvaluation> m_pBase;
    bool m_bBuilt = false;  // m_pBase was tried for m_pProject
};
