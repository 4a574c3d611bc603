// Renaming a formula that later formulae refer to: which of their texts name
// it by its old name, and those texts with the new name in its place. The
// references are those the parser finds (expr/program.h), so a reference is
// what the language takes for one, a whole trimmed text from its '%'.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice.h"
#include "model/project.h"

struct CReferenceChange {
    CFormula* pFormula = nullptr;
    std::string strExpression;  // its text with the references changed
};

// After renamed has been given its new name in place of strOldName: the
// expression formulae that referred to it by the old name, each with its text
// in which those references name it by the new one. A reference is changed
// only when it led to renamed under the old name, no longer does, and leads
// to it under the new name (not when another formula between them bears the
// new name, or the new name is a built-in word). Where a text fails (a text
// the language rejects, a reference to no formula), the references after the
// failure are never reached by its evaluation and stay as they are.
std::vector<CReferenceChange> FindRenamedReferences(const CProject& project,
                                                    const CFormula& renamed,
                                                    std::string_view strOldName);

// The question whether to change them: "2 later formulae refer to
// %Formula_1. Change them to %Speed?"
CNotice MakeRenameReferencesQuestion(std::size_t nFormulae, std::string_view strOldName,
                                     std::string_view strNewName);

// Puts each change's text into its formula.
void ApplyReferenceChanges(const std::vector<CReferenceChange>& changes);

// How many other expression formulae hold a reference that leads to the
// formula, as the parser finds it.
std::size_t CountReferringFormulae(const CProject& project, const CFormula& formula);

// The question whether to remove a formula that others refer to: "2 later
// formulae refer to %Sine. Remove it anyway?", Cancel its default.
CNotice MakeRemoveReferencesQuestion(std::size_t nFormulae, std::string_view strName);

// The question whether to keep a name that the renamed formula now shares
// with another formula (in any letter case, as references compare names), or
// that is empty; it says which formula a reference by that name then reads.
// Cancel is its default. None when the name is neither.
std::optional<CNotice> MakeNameClashQuestion(const CProject& project, const CFormula& renamed);
