// References to formulae in expression texts, for renaming: where a text
// refers to a formula by name, and which later formulae refer to a formula
// that has just been renamed, with their texts changed to the new name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice.h"
#include "model/project.h"

// A reference as it stands in a text: the '%' and everything after it up to
// the end of the trimmed text of the expression or of an argument.
struct CReferenceSpan {
    std::size_t nOffset = 0;
    std::size_t nLength = 0;
    bool operator==(const CReferenceSpan&) const = default;
};

// The references of text, in text order: the trimmed text itself when it
// starts with '%', or the trimmed text of an argument of a call, at any
// depth, that does. A call the language refuses before it evaluates its
// arguments (no '(' after the name, no ')' at the end, too many arguments, a
// ')' that closes nothing) holds none.
std::vector<CReferenceSpan> FindReferences(std::string_view text);

// The formula that "%" + name refers to from formula number nNumber: not a
// built-in word (x, pi, xmin, xmax, xstep), and then the last formula in list
// order numbered below nNumber whose name equals name in any letter case.
// pRenamed, when given, is taken to be named strRenamedName. nullptr when
// the reference names no formula.
const CFormula* ResolveReference(const CProject& project, std::string_view name,
                                 std::uint32_t nNumber, const CFormula* pRenamed = nullptr,
                                 std::string_view strRenamedName = {});

struct CReferenceChange {
    CFormula* pFormula = nullptr;
    std::string strExpression;  // its text with the references changed
};

// After renamed has been given its new name in place of strOldName: the
// expression formulae that referred to it by the old name, each with its text
// in which those references name it by the new one. A reference is changed
// only when it led to renamed under the old name, no longer does, and leads
// to it under the new name (not when another formula between them bears the
// new name, or the new name is a built-in word).
std::vector<CReferenceChange> FindRenamedReferences(const CProject& project,
                                                    const CFormula& renamed,
                                                    std::string_view strOldName);

// The question whether to change them: "2 later formulae refer to
// %Formula_1. Change them to %Speed?"
CNotice MakeRenameReferencesQuestion(std::size_t nFormulae, std::string_view strOldName,
                                     std::string_view strNewName);

// Puts each change's text into its formula.
void ApplyReferenceChanges(const std::vector<CReferenceChange>& changes);
