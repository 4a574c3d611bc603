// The state of an open project: the owning, ordered formula list, the next
// formula number and the error state, with the list operations. Operations
// never show anything; they return what the window must do next.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/formula.h"
#include "model/notice.h"

// The outcome of a list operation: the index to select afterwards, and the
// warning or beep to give. bChanged tells whether the list was changed.
struct CListResult {
    bool bChanged = false;
    int nSelect = -1;
    std::optional<CNotice> notice;
    std::optional<CBeep> beep;
};

struct CSanitizedName {
    std::string strName;
    bool bAltered = false;
};

class CProject {
public:
    // The start-up state: formula number 1, and 2 as the next number.
    CProject();
    // An empty project with the given next number, for the file reader.
    static CProject MakeEmpty(std::uint32_t nNextId = 1);

    CProject(CProject&&) = default;
    CProject& operator=(CProject&&) = default;
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // Appends formula number m_nNextId and raises the next number; returns
    // the index of the new formula, the last one.
    int AddNewFormula();
    // Removes the formula at nIndex (the tab selection; the count denotes the
    // "(New)" tab) and names the index to select next. The record is
    // destroyed, or handed to *pRemoved when given (so that it can be put
    // back).
    CListResult RemoveFormula(int nIndex, std::unique_ptr<CFormula>* pRemoved = nullptr);
    // The warning with which RemoveFormula would refuse nIndex; none when it
    // would remove the formula.
    std::optional<CNotice> CheckRemoval(int nIndex) const;
    // Takes the record at nIndex out of the list, or puts one in at nIndex
    // (0 to the count), unchecked: the undoing of an addition or a removal.
    std::unique_ptr<CFormula> TakeFormula(int nIndex);
    void InsertFormula(int nIndex, std::unique_ptr<CFormula> pFormula);
    // Sanitises text, stores it as the formula's name, and gives the warning
    // when a character had to be replaced. The selection does not change.
    std::optional<CNotice> RenameFormula(CFormula& formula, std::string_view text);
    static CSanitizedName SanitizeFormulaName(std::string_view text);
    // Exchanges the formulae at i and i+1 with their numbers; nCurrent is the
    // tab selection, which follows the selected formula. Beeps when there is
    // no formula at i or i+1.
    CListResult SwapFormulas(int i, int nCurrent);
    // The beep with which SwapFormulas would refuse i; none when it would
    // exchange the formulae.
    std::optional<CBeep> CheckSwap(int i) const;
    void DeleteAllFormulas();

    int GetCount() const { return static_cast<int>(m_formulas.size()); }
    int GetIncludedCount() const;
    // The formula at nIndex, or nullptr outside the list.
    CFormula* GetFormula(int nIndex) const;
    // Index of the formula in the list, or -1.
    int IndexOf(const CFormula* pFormula) const;

    // Sets the error flag and replaces the message.
    void ReportError(std::string strMessage);

    std::vector<std::unique_ptr<CFormula>> m_formulas;
    std::uint32_t m_nNextId = 1;
    std::string m_strError;
    bool m_bError = false;

private:
    struct EmptyTag {};
    explicit CProject(EmptyTag) {}
};
