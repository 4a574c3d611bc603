#include "expr/references.h"

#include <cstdint>

#include "expr/name_index.h"
#include "expr/program.h"
#include "model/text.h"

namespace {

// Whether the text strReference, parsed as formula number nNumber sees it,
// is as a whole a reference to the formula at list index nFormula.
bool LeadsTo(const std::string& strReference, std::uint32_t nNumber, std::size_t nFormula,
             const CProject& project, const CNameIndex& names) {
    const std::vector<CProgram::CFormulaReference> references =
        CProgram::Parse(strReference, nNumber, project, CProjectSettings(), CProgram::kNoFormula,
                        &names)
            .GetFormulaReferences();
    return references.size() == 1 && references[0].nFormula == nFormula &&
           references[0].nTextLength == strReference.size();
}

// text with each reference of program to the formula at list index nFormula
// replaced by strNewReference; empty when there is none.
std::string ReplaceReferences(const std::string& text, const CProgram& program,
                              std::size_t nFormula, const std::string& strNewReference) {
    std::string strChanged;
    std::size_t nCopied = 0;
    for (const CProgram::CFormulaReference& reference : program.GetFormulaReferences()) {
        if (reference.nFormula != nFormula) {
            continue;
        }
        strChanged.append(text, nCopied, reference.nTextBegin - nCopied);
        strChanged += strNewReference;
        nCopied = reference.nTextBegin + reference.nTextLength;
    }
    if (nCopied > 0) {
        strChanged.append(text, nCopied, std::string::npos);
    }
    return strChanged;
}

}  // namespace

std::vector<CReferenceChange> FindRenamedReferences(const CProject& project,
                                                    const CFormula& renamed,
                                                    std::string_view strOldName) {
    std::vector<CReferenceChange> changes;
    const int nRenamed = project.IndexOf(&renamed);
    // With only the letter case changed, every reference still leads there.
    if (nRenamed < 0 || ToUpperAscii(strOldName) == ToUpperAscii(renamed.m_strName)) {
        return changes;
    }
    const auto nIndex = static_cast<std::size_t>(nRenamed);
    // The texts were written against the list as it was: parsed against it,
    // their references to the old name lead to the renamed formula.
    const CNameIndex before(project, nIndex, strOldName);
    const CNameIndex after(project);
    const std::string strNewReference = "%" + renamed.m_strName;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula || pFormula.get() == &renamed) {
            continue;  // a file name is no expression
        }
        // The new name must lead there from this formula: it is no built-in
        // word, and no formula between them bears it.
        if (!LeadsTo(strNewReference, pFormula->m_nId, nIndex, project, after)) {
            continue;
        }
        const std::string& text = pFormula->m_strExpression;
        const CProgram program = CProgram::Parse(text, pFormula->m_nId, project, CProjectSettings(),
                                                 CProgram::kNoFormula, &before);
        std::string strChanged = ReplaceReferences(text, program, nIndex, strNewReference);
        if (!strChanged.empty()) {
            changes.push_back({pFormula.get(), std::move(strChanged)});
        }
    }
    return changes;
}

CNotice MakeRenameReferencesQuestion(std::size_t nFormulae, std::string_view strOldName,
                                     std::string_view strNewName) {
    const std::string strOld = "%" + std::string(strOldName);
    const std::string strNew = "%" + std::string(strNewName);
    std::string strText =
        nFormulae == 1 ? "1 later formula refers to " + strOld + ". Change it to " + strNew + "?"
                       : std::to_string(nFormulae) + " later formulae refer to " + strOld +
                             ". Change them to " + strNew + "?";
    return {CNotice::Kind::Question, "Rename References...", std::move(strText)};
}

void ApplyReferenceChanges(const std::vector<CReferenceChange>& changes) {
    for (const CReferenceChange& change : changes) {
        change.pFormula->m_strExpression = change.strExpression;
    }
}
