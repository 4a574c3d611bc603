/*
 * Keeps the ordered formula list that a project owns and changes it by index. Removal and swapping
 * run their check first, and a refusal comes back in the result with the list untouched. New
 * numbers come from m_nNextId, which goes up with each appended formula and is not lowered by a
 * removal, so a formula's number and its index can drift apart. The list holds pointers, so a
 * formula keeps its address while its neighbours come, go or change places.
 */
#include "model/project.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kProblemCaption = "Problem...";

}  // namespace

CProject::CProject() {
    m_formulas.push_back(std::make_unique<CFormula>(1u));
    m_nNextId = 2;
}

// The tag selects the private constructor, which leaves the list empty; the public one would
// already put formula number 1 into it.
CProject CProject::MakeEmpty(std::uint32_t nNextId) {
    CProject project{EmptyTag{}};
    project.m_nNextId = nNextId;
    return project;
}

int CProject::AddNewFormula() {
    m_formulas.push_back(std::make_unique<CFormula>(m_nNextId));
    ++m_nNextId;
    return GetCount() - 1;
}

std::optional<CNotice> CProject::CheckRemoval(int nIndex) const {
    const CFormula* pSelected = GetFormula(nIndex);
    if (pSelected == nullptr) {
        return MakeWarning(kProblemCaption,
                           "You can't remove, the 'new' tab!\nYou shouldn't even be able to "
                           "select it!\nThis is a bug...");
    }
    if (GetCount() < 2) {
        return MakeWarning(kProblemCaption,
                           "You can't remove this formula, it's the only one left...");
    }
    if (IndexOf(pSelected) < 0) {
        return MakeWarning(kProblemCaption,
                           "Something has gone seriously wrong!\nI can't find a formula - it's "
                           "been lost!\n\nClose this program now!");
    }
    return std::nullopt;
}

CListResult CProject::RemoveFormula(int nIndex, std::unique_ptr<CFormula>* pRemoved) {
    CListResult result;
    result.nSelect = nIndex;
    result.notice = CheckRemoval(nIndex);
    if (result.notice) {
        return result;
    }
    // The check has passed, so GetFormula gives a formula of this list and the index handed to
    // TakeFormula is valid.
    std::unique_ptr<CFormula> pFormula = TakeFormula(IndexOf(GetFormula(nIndex)));
    if (pRemoved != nullptr) {
        *pRemoved = std::move(pFormula);
    }
    result.bChanged = true;
    // Removing the last formula leaves the selection one past the end: of three formulae, removing
    // index 2 leaves a count of 2, so 1 is selected. Otherwise the index stays and now denotes the
    // formula that followed.
    if (result.nSelect == GetCount()) {
        --result.nSelect;
    }
    return result;
}

// The pointer is moved out before the erase, so the erase destroys an empty slot and the caller
// owns the formula.
std::unique_ptr<CFormula> CProject::TakeFormula(int nIndex) {
    std::unique_ptr<CFormula> pFormula = std::move(m_formulas.at(static_cast<size_t>(nIndex)));
    m_formulas.erase(m_formulas.begin() + nIndex);
    return pFormula;
}

// An index equal to the count appends. The formula keeps its own number, and m_nNextId does not
// move.
void CProject::InsertFormula(int nIndex, std::unique_ptr<CFormula> pFormula) {
    m_formulas.insert(m_formulas.begin() + nIndex, std::move(pFormula));
}

// The altered name is stored even when a warning is returned; the warning reports the change and
// does not refuse it.
std::optional<CNotice> CProject::RenameFormula(CFormula& formula, std::string_view text) {
    CSanitizedName sanitized = SanitizeFormulaName(text);
    formula.m_strName = std::move(sanitized.strName);
    if (!sanitized.bAltered) {
        return std::nullopt;
    }
    return MakeWarning("Invalid Formula Name...",
                       "You can only use the following characters in a formula's name:\na-z, A-Z, "
                       "0-9 and underscore '_'.\nAnd the formula's name cannot start with a "
                       "number.\n\nSome characters in the formula's name have been altered.");
}

// Works byte by byte and keeps the length: "2x" becomes "_x", "x2" stays, and a two-byte UTF-8
// letter becomes two underscores. An empty text passes unaltered.
CSanitizedName CProject::SanitizeFormulaName(std::string_view text) {
    CSanitizedName result{std::string(text), false};
    for (size_t i = 0; i < result.strName.size(); ++i) {
        const char c = result.strName[i];
        const bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool bDigit = c >= '0' && c <= '9';
        if (c == '_' || bLetter || (bDigit && i > 0)) {
            continue;
        }
        result.strName[i] = '_';
        result.bAltered = true;
    }
    return result;
}

std::optional<CBeep> CProject::CheckSwap(int i) const {
    // The last index with a neighbour after it is the count less 2, so a list of one or none
    // refuses every i.
    if (i < 0 || i >= GetCount() - 1) {
        return CBeep{};
    }
    return std::nullopt;
}

CListResult CProject::SwapFormulas(int i, int nCurrent) {
    CListResult result;
    result.nSelect = nCurrent;
    result.beep = CheckSwap(i);
    if (result.beep) {
        return result;
    }
    std::swap(m_formulas[i], m_formulas[i + 1]);
    // The numbers went along with the records, so they are exchanged back: records numbered 1 and
    // 2 trade places, yet the positions still read 1 and 2.
    std::swap(m_formulas[i]->m_nId, m_formulas[i + 1]->m_nId);
    result.bChanged = true;
    if (nCurrent == i) {
        result.nSelect = i + 1;
    } else if (nCurrent == i + 1) {
        result.nSelect = i;
    }
    return result;
}

// m_nNextId stays, so a formula added afterwards does not start again from 1.
void CProject::DeleteAllFormulas() {
    m_formulas.clear();
}

int CProject::GetIncludedCount() const {
    return static_cast<int>(std::count_if(m_formulas.begin(), m_formulas.end(),
                                          [](const auto& f) { return f->m_bIncluded; }));
}

CFormula* CProject::GetFormula(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return nullptr;
    }
    return m_formulas[static_cast<size_t>(nIndex)].get();
}

// Compares addresses, not contents: a copy of a listed formula is not found.
int CProject::IndexOf(const CFormula* pFormula) const {
    for (size_t i = 0; i < m_formulas.size(); ++i) {
        if (m_formulas[i].get() == pFormula) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CProject::ReportError(std::string strMessage) {
    m_bError = true;
    m_strError = std::move(strMessage);
}
