/*
 * Shows a formula's signedness, bit width, overflow and rounding in three lists and a text field,
 * and turns the user's changes into edits of the current formula. The lists are filled in the
 * order of their choice tables, so a list position doubles as a table index: PositionOf goes from
 * a stored value to a position, ChoiceAt from a position back to a row. The width travels as text:
 * IntegerBitsText writes it and ParseIntegerBits reads it, both for the field itself and for the
 * check on typing not yet committed. Changes pass through ChangeCurrentFormula, whose result tells
 * whether anything changed.
 */
#include "ui/views/integer_row.h"

#include <charconv>
#include <initializer_list>
#include <memory>

#include "model/data_sizes.h"
#include "model/formula.h"
#include "model/integer_settings.h"
#include "ui/document/commands.h"
#include "ui/document/project_document.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog.h"
#include "ui/platform/beeper.h"
#include "ui/resources/resource.h"
#include "ui/views/panel_lock.h"

namespace {

// Both the text shown and the word ParseIntegerBits accepts, so what the field displays can be
// read back. The match is exact: "All" is refused.
constexpr const char* kAllBitsText = "all";

// The row's controls, in template order.
constexpr std::initializer_list<int> kControls = {
    IDC_INT_LABEL,      IDC_INT_SIGNED,   IDC_INT_BITS,
    IDC_INT_BITS_LABEL, IDC_INT_OVERFLOW, IDC_INT_ROUNDING,
};

template <typename TChoice>
void FillList(CDropDownList& list, const TChoice& choices) {
    for (const auto& choice : choices) {
        // Inserting at the current count appends, which keeps list positions equal to table
        // indexes. Sorting the list or adding an entry ahead of these would make ChoiceAt return
        // the wrong row.
        const int nIndex = list.InsertString(list.GetCount(), std::string(choice.caption));
        list.setItemData(nIndex,
                         QString::fromUtf8(choice.accessible.data(),
                                           static_cast<qsizetype>(choice.accessible.size())),
                         Qt::ToolTipRole);
    }
}

// The position of the row whose field equals value; -1 (nothing shown) for
// a code that is no row.
template <typename TChoice, typename TValue, typename TField>
int PositionOf(const TChoice& choices, TValue value, TField field) {
    // With duplicate values the first row wins. A value in the third row gives 2.
    int nIndex = 0;
    for (const auto& choice : choices) {
        if (choice.*field == value) {
            return nIndex;
        }
        ++nIndex;
    }
    return -1;
}

// Selects only when the selection differs, so that an open list is left be.
void ShowChoice(CDropDownList& list, int nIndex) {
    if (list.GetCurSel() != nIndex) {
        list.SetCurSel(nIndex);
    }
}

// The row of the table at the list's selection; none while nothing is
// selected.
template <typename TChoice, std::size_t N>
const TChoice* ChoiceAt(const TChoice (&choices)[N], int nIndex) {
    // N is deduced from the array, so the bound follows the table when rows are added. The test
    // for a negative index comes first, because the cast would turn -1 into a huge number.
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < N ? &choices[nIndex] : nullptr;
}

// The refused width's beep: a short low tone.
constexpr int kRefusedFrequencyHz = 440;
constexpr int kRefusedDurationMs = 120;

}  // namespace

CIntegerRow::CIntegerRow(CDialog& window, CProjectDocument& document, IBeeper& beeper,
                         QObject* pParent)
    : QObject(pParent), m_window(window), m_document(document), m_beeper(beeper) {
    // The lists are filled before the handlers are bound, and before a Show can select by position
    // in them.
    FillList(*window.GetDropDownList(IDC_INT_SIGNED), kSignednessChoices);
    FillList(*window.GetDropDownList(IDC_INT_OVERFLOW), kOverflowChoices);
    FillList(*window.GetDropDownList(IDC_INT_ROUNDING), kRoundingChoices);
    window.SetDlgItemToolTip(IDC_INT_BITS,
                             "How many bits each value has: \"all\" for every bit of the data "
                             "size, or 1 up to the data size's bits");
    window.SetDlgItemToolTip(IDC_INT_SIGNED, "Whether the written integers are signed");
    window.SetDlgItemToolTip(IDC_INT_OVERFLOW,
                             "What is written for a value that does not fit the bits");
    window.SetDlgItemToolTip(IDC_INT_ROUNDING, "How each value is rounded to an integer");

    window.Bind(ENotify::SelChange, IDC_INT_SIGNED, [this] { OnSelChangeSigned(); });
    window.Bind(ENotify::KillFocus, IDC_INT_BITS, [this] { OnKillFocusBits(); });
    window.Bind(ENotify::SelChange, IDC_INT_OVERFLOW, [this] { OnSelChangeOverflow(); });
    window.Bind(ENotify::SelChange, IDC_INT_ROUNDING, [this] { OnSelChangeRounding(); });
}

void CIntegerRow::Show(const CFormula& formula) {
    ShowChoice(*m_window.GetDropDownList(IDC_INT_SIGNED),
               PositionOf(kSignednessChoices, formula.m_bSigned, &CSignednessChoice::bSigned));
    ShowChoice(*m_window.GetDropDownList(IDC_INT_OVERFLOW),
               PositionOf(kOverflowChoices, formula.m_eOverflow, &COverflowChoice::eOverflow));
    ShowChoice(*m_window.GetDropDownList(IDC_INT_ROUNDING),
               PositionOf(kRoundingChoices, formula.m_eRounding, &CRoundingChoice::eRounding));
    const std::string strBits = IntegerBitsText(formula);
    // Writing only a differing text leaves the cursor and the undo history alone when the field
    // already shows the width.
    if (m_window.GetDlgItemText(IDC_INT_BITS) != strBits) {
        m_window.SetDlgItemText(IDC_INT_BITS, strBits);
    }
}

bool CIntegerRow::IsEnabledFor(const CFormula* pFormula) {
    return pFormula != nullptr && pFormula->m_bIsFormula;
}

void CIntegerRow::ApplyEnablement(const CFormula* pFormula) {
    for (int nId : kControls) {
        m_window.EnableDlgItem(nId, IsEnabledFor(pFormula));
    }
}

void CIntegerRow::SetLocked(bool bLocked) {
    // Unlocking enables the whole row, so the rule is applied afterwards to disable it again for
    // an input file or when there is no formula.
    LockControls(m_window, kControls, bLocked);
    if (!bLocked) {
        ApplyEnablement(m_document.GetCurrentFormula());
    }
}

bool CIntegerRow::HasUncommittedTyping(const CFormula& formula) const {
    // This compares spelling, not value: "8 " counts as typing over a stored 8, although
    // committing it changes nothing.
    return m_window.GetFocusedId() == IDC_INT_BITS &&
           m_window.GetDlgItemText(IDC_INT_BITS) != IntegerBitsText(formula);
}

void CIntegerRow::ApplyTyping(CFormula& formula) const {
    if (!HasUncommittedTyping(formula)) {
        return;
    }
    // A width the field would refuse leaves the stored one.
    if (const auto nBits = ParseIntegerBits(m_window.GetDlgItemText(IDC_INT_BITS), formula)) {
        formula.m_nBits = *nBits;
    }
}

bool CIntegerRow::ChangeCurrentFormula(const char* pszWhat,
                                       const std::function<void(CFormula&)>& fn) {
    return PushCurrentFormulaEdit(m_document, pszWhat, fn);
}

void CIntegerRow::OnSelChangeSigned() {
    // With nothing selected ChoiceAt gives null and the formula is left alone.
    if (const auto* pChoice =
            ChoiceAt(kSignednessChoices, m_window.GetDropDownList(IDC_INT_SIGNED)->GetCurSel())) {
        // The value is copied out of the table and captured by value, so the edit does not depend
        // on what the list shows when it is applied.
        const bool bSigned = pChoice->bSigned;
        ChangeCurrentFormula("Signedness", [bSigned](CFormula& f) { f.m_bSigned = bSigned; });
    }
}

// A width outside 1 to the data size's bits, or no number, is refused with
// a beep and the field shows the stored width again, as the tooltip tells.
void CIntegerRow::OnKillFocusBits() {
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strText = m_window.GetDlgItemText(IDC_INT_BITS);
    // Leaving an untouched field must not commit. A stored width of 32 on a 16-bit data size is
    // shown as 16; parsing that text would replace the 32, which counts again once the data size
    // grows.
    if (strText == IntegerBitsText(*pFormula)) {
        return;
    }
    const std::optional<std::int32_t> nBits = ParseIntegerBits(strText, *pFormula);
    if (!nBits) {
        m_beeper.Beep(kRefusedFrequencyHz, kRefusedDurationMs);
        m_window.SetDlgItemText(IDC_INT_BITS, IntegerBitsText(*pFormula));
        return;
    }
    const std::int32_t nWidth = *nBits;
    if (!ChangeCurrentFormula("Bits", [nWidth](CFormula& f) { f.m_nBits = nWidth; })) {
        // The same width in another spelling ("8 " for 8): the stored text.
        m_window.SetDlgItemText(IDC_INT_BITS, IntegerBitsText(*pFormula));
    }
}

void CIntegerRow::OnSelChangeOverflow() {
    if (const auto* pChoice =
            ChoiceAt(kOverflowChoices, m_window.GetDropDownList(IDC_INT_OVERFLOW)->GetCurSel())) {
        const EOverflow eOverflow = pChoice->eOverflow;
        ChangeCurrentFormula("Overflow", [eOverflow](CFormula& f) { f.m_eOverflow = eOverflow; });
    }
}

void CIntegerRow::OnSelChangeRounding() {
    if (const auto* pChoice =
            ChoiceAt(kRoundingChoices, m_window.GetDropDownList(IDC_INT_ROUNDING)->GetCurSel())) {
        const ERounding eRounding = pChoice->eRounding;
        ChangeCurrentFormula("Rounding", [eRounding](CFormula& f) { f.m_eRounding = eRounding; });
    }
}

std::string IntegerBitsText(const CFormula& formula) {
    // "all" is kept apart from a number that happens to equal the full size: the first follows a
    // later change of the data size, the second stays as stored.
    if (formula.m_nBits == kAllBits) {
        return kAllBitsText;
    }
    return std::to_string(WrittenBits(formula));
}

std::optional<std::int32_t> ParseIntegerBits(const std::string& strText, const CFormula& formula) {
    const std::size_t nFirst = strText.find_first_not_of(" \t");
    // An empty or blank field means every bit, so clearing the field is a valid entry and not a
    // refused one.
    if (nFirst == std::string::npos) {
        return kAllBits;
    }
    const std::size_t nLast = strText.find_last_not_of(" \t");
    const std::string strTrimmed = strText.substr(nFirst, nLast - nFirst + 1);
    if (strTrimmed == kAllBitsText) {
        return kAllBits;
    }
    std::int32_t nBits = 0;
    const char* pEnd = strTrimmed.data() + strTrimmed.size();
    // from_chars takes no leading plus sign or blank and stops at the first character that is no
    // digit, so ptr has to reach the end. For a two-byte size the limit is 8 * 2 = 16: "16"
    // passes, while "17", "0", "-3", "+8" and "8x" are refused. A number too large for 32 bits is
    // refused through ec.
    const auto [ptr, ec] = std::from_chars(strTrimmed.data(), pEnd, nBits);
    if (ec != std::errc{} || ptr != pEnd || nBits < 1 ||
        nBits > 8 * DataSizeBytes(formula.m_nDataSize)) {
        return std::nullopt;
    }
    return nBits;
}
