#include "generate/formula_check.h"

#include <cmath>
#include <utility>

#include "expr/name_index.h"
#include "expr/program.h"
#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/project_copy.h"
#include "model/text.h"

namespace {

// The column (from 1) of the character at byte nOffset of text, counting a
// character of several UTF-8 bytes once, as the field shows it.
std::size_t ColumnOf(std::string_view text, std::size_t nOffset) {
    std::size_t nColumn = 1;
    for (std::size_t i = 0; i < nOffset && i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. With a two-byte
        // character in front, offset 2 gives column 2, not 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++nColumn;
        }
    }
    return nColumn;
}

// A value as the file takes it, rounded by the rule of view (toward zero by
// default).
std::string WrittenNumber(double value, const CSizeView& view) {
    const double dRounded = std::trunc(view.Rounded(value)) + 0.0;  // no "-0"
    if (std::fabs(dRounded) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(dRounded));
    }
    return FormatShortest(dRounded);
}

std::string DescribeValues(const CFitTally& tally) {
    const std::optional<double> dMin = tally.GetComputedMin();
    const std::optional<double> dMax = tally.GetComputedMax();
    if (!dMin || !dMax) {
        return "ok";
    }
    const CSizeView& view = tally.GetView();
    std::string text =
        "ok: values from " + WrittenNumber(*dMin, view) + " to " + WrittenNumber(*dMax, view);
    if (tally.GetMisfitCount() == 0 || !view.IsValid()) {
        return text;
    }
    const CIntegerRule& rule = view.GetRule();
    if (tally.GetOtherMisfitCount() == 0) {
        // They fit the other signedness: say which to choose.
        return text + " (more than " +
               DescribeIntegerType(rule.nDataSize, view.GetBits(), rule.bSigned) +
               (rule.bSigned ? " holds; they all fit unsigned: set Unsigned)"
                             : " holds; they all fit signed: set Signed)");
    }
    // "a byte", "a 12-bit word": neither signedness holds them.
    std::string strType = DescribeIntegerType(rule.nDataSize, view.GetBits(), true);
    strType.replace(0, std::string_view("a signed ").size(), "a ");
    return text + " (more than " + strType + " holds)";
}

}  // namespace

namespace {

// The failure of the text of the expression formula at list index k, if the
// language rejects it; parsed as the run parses it, so the steps are the
// run's. pNames, an index of project's list, when many texts are parsed.
std::optional<CEvaluationFailure> FindTextFailure(const CProject& project,
                                                  const CProjectSettings& settings, std::size_t k,
                                                  const CNameIndex* pNames) {
    const CFormula& formula = *project.m_formulas[k];
    if (!formula.m_bIsFormula) {
        return std::nullopt;
    }
    const CProgram program =
        CProgram::Parse(formula.m_strExpression, formula.m_nId, project, settings, k, pNames);
    const std::optional<std::size_t> nStep = program.GetTextFailureStep();
    if (!nStep) {
        return std::nullopt;
    }
    return CEvaluationFailure{k, ConvertRangeText(settings.m_strRangeStart),
                              program.DescribeFailure(*nStep), program.GetFailureSpan(*nStep),
                              true};
}

}  // namespace

std::vector<CEvaluationFailure> ListFormulaFailures(
    const CProject& project, const CProjectSettings& settings,
    const std::optional<CEvaluationFailure>& runFailure) {
    std::vector<CEvaluationFailure> failures;
    // One index for every text: a reference is then found without walking
    // the list, which a big project cannot afford once per formula.
    const CNameIndex names(project);
    for (std::size_t k = 0; k < project.m_formulas.size(); ++k) {
        if (runFailure && runFailure->nFormula == k) {
            failures.push_back(*runFailure);
        } else if (std::optional<CEvaluationFailure> failure =
                       FindTextFailure(project, settings, k, &names)) {
            failures.push_back(std::move(*failure));
        }
    }
    return failures;
}

CFormulaCheck CheckFormulae(const CProject& project, const CProjectSettings& settings,
                            const CRunFileRules& rules, const std::atomic<bool>* pCancel,
                            std::optional<std::size_t> nOnly) {
    CProject run = CopyProject(project);
    return CheckOwnFormulae(run, settings, rules, pCancel, nOnly);
}

CFormulaCheck CheckOwnFormulae(CProject& run, const CProjectSettings& settings,
                               const CRunFileRules& rules, const std::atomic<bool>* pCancel,
                               std::optional<std::size_t> nOnly) {
    for (const auto& pFormula : run.m_formulas) {
        pFormula->m_bIncluded = true;
    }
    CProjectSettings runSettings = settings;
    runSettings.m_nFormat = kFormatNone;
    CFitCheck fit = RunFitCheck(run, runSettings, {}, nullptr, rules, pCancel);
    CFormulaCheck check;
    check.bCancelled = fit.bCancelled;
    if (check.bCancelled) {
        return check;
    }
    if (!nOnly) {
        check.failures = ListFormulaFailures(run, runSettings, fit.evaluationFailure);
    } else if (fit.evaluationFailure && fit.evaluationFailure->nFormula == *nOnly) {
        check.failures.push_back(*fit.evaluationFailure);
    } else if (*nOnly < run.m_formulas.size()) {
        // One text parsed: walking the list once costs less than an index.
        if (std::optional<CEvaluationFailure> failure =
                FindTextFailure(run, runSettings, *nOnly, nullptr)) {
            check.failures.push_back(std::move(*failure));
        }
    }
    // Moved, not copied: a big project has a tally per formula.
    check.tallies.reserve(fit.entries.size());
    for (CFitCheck::CEntry& entry : fit.entries) {
        check.tallies.push_back(std::move(entry.tally));
    }
    check.bCompleted = !fit.notice.has_value();
    return check;
}

namespace {

// The '(' without a partner of a text failure whose ')' is missing: the
// text parsed again as the check parsed it, and its failure the same.
std::optional<CTextSpan> FindFailureBracket(const CProject& project, const CFormula& formula,
                                            std::size_t nFormula,
                                            const CEvaluationFailure& failure) {
    const CProgram program = CProgram::Parse(formula.m_strExpression, formula.m_nId, project,
                                             CProjectSettings(), nFormula);
    const std::optional<std::size_t> nStep = program.GetTextFailureStep();
    if (!nStep || program.GetFailureSpan(*nStep) != failure.span) {
        return std::nullopt;
    }
    return program.GetFailureBracket(*nStep);
}

}  // namespace

CFormulaNote DescribeFormulaNote(const CProject& project, const CFormula& formula,
                                 std::size_t nFormula, const CEvaluationFailure* pFailure,
                                 const CFitTally* pCompletedTally) {
    if (pFailure != nullptr) {
        const std::string& strText = formula.m_strExpression;
        const std::string strWhere =
            pFailure->bTextFailure
                ? "At column " + std::to_string(ColumnOf(strText, pFailure->span.nBegin))
                : "At X = " + std::to_string(pFailure->x);
        return {strWhere + ": " + MessageOnOneLine(pFailure->strMessage), pFailure->span,
                pFailure->bTextFailure ? FindFailureBracket(project, formula, nFormula, *pFailure)
                                       : std::nullopt};
    }
    if (pCompletedTally != nullptr && formula.m_bIsFormula) {
        const bool bBeyond =
            pCompletedTally->GetMisfitCount() != 0 && pCompletedTally->GetView().IsValid();
        return {DescribeValues(*pCompletedTally), std::nullopt, std::nullopt, bBeyond};
    }
    return {};
}

CFormulaNote DescribeFormulaCheck(const CFormulaCheck& check, const CProject& project,
                                  std::size_t nFormula) {
    const CFormula& formula = *project.m_formulas[nFormula];
    for (const CEvaluationFailure& failure : check.failures) {
        if (failure.nFormula == nFormula) {
            return DescribeFormulaNote(project, formula, nFormula, &failure, nullptr);
        }
    }
    const bool bTally = check.bCompleted && nFormula < check.tallies.size();
    return DescribeFormulaNote(project, formula, nFormula, nullptr,
                               bTally ? &check.tallies[nFormula] : nullptr);
}

std::string MessageOnOneLine(std::string_view strMessage) {
    std::string text(strMessage);
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}
