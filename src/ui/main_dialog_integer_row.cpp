// The handlers of the row that says how the current formula's values are
// written as integers. Each change of a list or of the bits field is one
// command on the document; the panel shows the stored settings again.
#include <optional>

#include "model/integer_settings.h"
#include "ui/framework/controls.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_panel.h"
#include "ui/views/integer_row.h"

namespace {

// The row of the table at the list's selection; none while nothing is
// selected.
template <typename TChoice, std::size_t N>
const TChoice* ChoiceAt(const TChoice (&choices)[N], int nIndex) {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < N ? &choices[nIndex] : nullptr;
}

// The refused width's beep: a short low tone.
constexpr int kRefusedFrequencyHz = 440;
constexpr int kRefusedDurationMs = 120;

}  // namespace

void CMainDialog::RegisterIntegerRowHandlers() {
    OnSelChange(IDC_INT_SIGNED, &CMainDialog::OnSelChangeSigned);
    OnKillFocus(IDC_INT_BITS, &CMainDialog::OnKillFocusBits);
    OnSelChange(IDC_INT_OVERFLOW, &CMainDialog::OnSelChangeOverflow);
    OnSelChange(IDC_INT_ROUNDING, &CMainDialog::OnSelChangeRounding);
}

void CMainDialog::OnSelChangeSigned() {
    if (const auto* pChoice =
            ChoiceAt(kSignednessChoices, GetDropDownList(IDC_INT_SIGNED)->GetCurSel())) {
        const bool bSigned = pChoice->bSigned;
        ChangeCurrentFormula("Signedness", [bSigned](CFormula& f) { f.m_bSigned = bSigned; });
    }
}

// A width outside 1 to the data size's bits, or no number, is refused with
// a beep and the field shows the stored width again, as the tooltip tells.
void CMainDialog::OnKillFocusBits() {
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    const std::string strText = GetDlgItemText(IDC_INT_BITS);
    if (strText == IntegerBitsText(*pFormula)) {
        return;
    }
    const std::optional<std::int32_t> nBits = ParseIntegerBits(strText, *pFormula);
    if (!nBits) {
        m_platform.beeper.Beep(kRefusedFrequencyHz, kRefusedDurationMs);
        SetDlgItemText(IDC_INT_BITS, IntegerBitsText(*pFormula));
        return;
    }
    const std::int32_t nWidth = *nBits;
    if (!ChangeCurrentFormula("Bits", [nWidth](CFormula& f) { f.m_nBits = nWidth; })) {
        // The same width in another spelling ("8 " for 8): the stored text.
        SetDlgItemText(IDC_INT_BITS, IntegerBitsText(*pFormula));
    }
}

void CMainDialog::OnSelChangeOverflow() {
    if (const auto* pChoice =
            ChoiceAt(kOverflowChoices, GetDropDownList(IDC_INT_OVERFLOW)->GetCurSel())) {
        const EOverflow eOverflow = pChoice->eOverflow;
        ChangeCurrentFormula("Overflow", [eOverflow](CFormula& f) { f.m_eOverflow = eOverflow; });
    }
}

void CMainDialog::OnSelChangeRounding() {
    if (const auto* pChoice =
            ChoiceAt(kRoundingChoices, GetDropDownList(IDC_INT_ROUNDING)->GetCurSel())) {
        const ERounding eRounding = pChoice->eRounding;
        ChangeCurrentFormula("Rounding", [eRounding](CFormula& f) { f.m_eRounding = eRounding; });
    }
}
