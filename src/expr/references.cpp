#include "expr/references.h"

#include <algorithm>
#include <cstdint>

#include "expr/name_index.h"
#include "expr/program.h"
#include "model/text.h"

namespace {

// Whether text holds upperName in any letter case: a reference to a formula
// is its name after a '%', so a text without it refers to no formula of that
// name, and a big project's texts need not be parsed to learn so.
bool MayNameFormula(std::string_view text, std::string_view upperName) {
    if (text.find('%') == std::string_view::npos) {
        return false;
    }
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return std::search(text.begin(), text.end(), upperName.begin(), upperName.end(),
                       [&](char a, char b) { return upper(a) == b; }) != text.end();
}

// Whether the text strReference, parsed as formula number nNumber sees it,
// is as a whole a reference to the formula at list index nFormula.
bool LeadsTo(const std::string& strReference, std::uint32_t nNumber, std::size_t nFormula,
             const CProject& project, const CNameIndex& names) {
    // Default settings will do: they only supply the values of %xMin, %xMax and %xStep, and those
    // words are not among the references returned.
    const std::vector<CProgram::CFormulaReference> references =
        CProgram::Parse(strReference, nNumber, project, CProjectSettings(), CProgram::kNoFormula,
                        &names)
            .GetFormulaReferences();
    // The length must match too, so a name of which the parser takes only a part, such as one
    // whose trailing blank is trimmed away, does not count.
    return references.size() == 1 && references[0].nFormula == nFormula &&
           references[0].nTextLength == strReference.size();
}

// text with each reference of program to the formula at list index nFormula
// replaced by strNewReference; empty when there is none.
std::string ReplaceReferences(const std::string& text, const CProgram& program,
                              std::size_t nFormula, const std::string& strNewReference) {
    // nCopied is the end of what has been taken over from text, which must be the string that
    // program was parsed from. To turn %A into %Speed in "+(%A,%A)", with references at 2 and 5,
    // the loop writes "+(" and %Speed, moves nCopied to 4, writes "," and %Speed, and moves it to
    // 7; the tail then adds ")".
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
    // A reference spans at least its '%', so nCopied is above 0 exactly when something was
    // replaced.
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
    // Built when the first text may refer to the old name.
    std::optional<CNameIndex> before;
    std::optional<CNameIndex> after;
    const std::string strOldUpper = ToUpperAscii(strOldName);
    const std::string strNewReference = "%" + renamed.m_strName;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula || pFormula.get() == &renamed) {
            continue;  // a file name is no expression
        }
        if (!MayNameFormula(pFormula->m_strExpression, strOldUpper)) {
            continue;
        }
        if (!before) {
            before.emplace(project, nIndex, strOldName);
            // Only the new name is looked up in it.
            after.emplace(CNameIndex::OfName(project, ToUpperAscii(renamed.m_strName)));
        }
        // The new name must lead there from this formula: it is no built-in
        // word, and no formula between them bears it.
        if (!LeadsTo(strNewReference, pFormula->m_nId, nIndex, project, *after)) {
            continue;
        }
        const std::string& text = pFormula->m_strExpression;
        const CProgram program = CProgram::Parse(text, pFormula->m_nId, project, CProjectSettings(),
                                                 CProgram::kNoFormula, &*before);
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
        // The whole text is overwritten, so an edit made to the formula after the changes were
        // collected would be lost.
        change.pFormula->m_strExpression = change.strExpression;
    }
}

std::size_t CountReferringFormulae(const CProject& project, const CFormula& formula) {
    const int nFormula = project.IndexOf(&formula);
    if (nFormula < 0) {
        return 0;
    }
    // Built when the first text may refer to the formula.
    std::optional<CNameIndex> names;
    const std::string strUpper = ToUpperAscii(formula.m_strName);
    std::size_t nReferring = 0;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula || pFormula.get() == &formula ||
            !MayNameFormula(pFormula->m_strExpression, strUpper)) {
            continue;
        }
        if (!names) {
            names.emplace(project);
        }
        const CProgram program =
            CProgram::Parse(pFormula->m_strExpression, pFormula->m_nId, project, CProjectSettings(),
                            CProgram::kNoFormula, &*names);
        for (const CProgram::CFormulaReference& reference : program.GetFormulaReferences()) {
            if (reference.nFormula == static_cast<std::size_t>(nFormula)) {
                ++nReferring;
                break;
            }
        }
    }
    return nReferring;
}

CNotice MakeRemoveReferencesQuestion(std::size_t nFormulae, std::string_view strName) {
    const std::string strReference = "%" + std::string(strName);
    std::string strText = nFormulae == 1 ? "1 later formula refers to " + strReference + "."
                                         : std::to_string(nFormulae) + " later formulae refer to " +
                                               strReference + ".";
    // Removing them is the harmful answer: Enter or Space gives Cancel.
    return {CNotice::Kind::Question, "Remove Formula...", strText + " Remove it anyway?", true};
}

namespace {

// Formulae in a name clash share a name or have none, so the text tells them apart by number.
std::string IdText(const CFormula& formula) {
    return "ID# " + std::to_string(formula.m_nId);
}

}  // namespace

// A reference reads the last formula of its name before the formula it
// stands in, so a formula after all of them reads the last one in the list.
std::optional<CNotice> MakeNameClashQuestion(const CProject& project, const CFormula& renamed) {
    const std::string strUpper = ToUpperAscii(renamed.m_strName);
    std::vector<const CFormula*> others;
    const CFormula* pLast = nullptr;
    for (const auto& pFormula : project.m_formulas) {
        if (ToUpperAscii(pFormula->m_strName) != strUpper) {
            continue;
        }
        pLast = pFormula.get();
        if (pFormula.get() != &renamed) {
            others.push_back(pFormula.get());
        }
    }
    if (others.empty() && !renamed.m_strName.empty()) {
        return std::nullopt;
    }
    const std::string strReference = "%" + renamed.m_strName;
    std::string strText;
    if (renamed.m_strName.empty()) {
        strText = "An empty name leaves this formula (" + IdText(renamed) +
                  ") without a caption in the tabs and the list, and a reference to it is a '%' "
                  "alone.";
    }
    if (!others.empty()) {
        std::string strOthers;
        for (std::size_t i = 0; i < others.size(); ++i) {
            strOthers += (i == 0                   ? ""
                          : i + 1 == others.size() ? " and "
                                                   : ", ") +
                         IdText(*others[i]);
        }
        const bool bOne = others.size() == 1;
        std::string strNamed = bOne ? " is named " + renamed.m_strName + " too."
                                    : " are named " + renamed.m_strName + " too.";
        if (renamed.m_strName.empty()) {
            strNamed = bOne ? " has an empty name too." : " have empty names too.";
        }
        strText += std::string(strText.empty() ? "" : "\n") + (bOne ? "Formula " : "Formulae ") +
                   strOthers + strNamed + " A reference " + strReference +
                   " reads the last formula of that name before the one it stands in: a formula "
                   "after them all will read " +
                   IdText(*pLast) + (pLast == &renamed ? ", this one." : ", not this one.");
    }
    strText +=
        renamed.m_strName.empty() ? "\n\nUse the empty name anyway?" : "\n\nUse the name anyway?";
    // Keeping the name is the answer that changes what references read.
    return CNotice{CNotice::Kind::Question, "Rename Formula...", std::move(strText), true};
}
