#include "ui/views/integer_row.h"

#include <charconv>

#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kAllBitsText = "all";

template <typename TChoice>
void FillList(CDropDownList& list, const TChoice& choices) {
    for (const auto& choice : choices) {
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

}  // namespace

void FillIntegerChoices(CDialog& window) {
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
}

void ShowIntegerSettings(CDialog& window, const CFormula& formula) {
    ShowChoice(*window.GetDropDownList(IDC_INT_SIGNED),
               PositionOf(kSignednessChoices, formula.m_bSigned, &CSignednessChoice::bSigned));
    ShowChoice(*window.GetDropDownList(IDC_INT_OVERFLOW),
               PositionOf(kOverflowChoices, formula.m_eOverflow, &COverflowChoice::eOverflow));
    ShowChoice(*window.GetDropDownList(IDC_INT_ROUNDING),
               PositionOf(kRoundingChoices, formula.m_eRounding, &CRoundingChoice::eRounding));
    const std::string strBits = IntegerBitsText(formula);
    if (window.GetDlgItemText(IDC_INT_BITS) != strBits) {
        window.SetDlgItemText(IDC_INT_BITS, strBits);
    }
}

std::string IntegerBitsText(const CFormula& formula) {
    if (formula.m_nBits == kAllBits) {
        return kAllBitsText;
    }
    return std::to_string(WrittenBits(formula));
}

std::optional<std::int32_t> ParseIntegerBits(const std::string& strText, const CFormula& formula) {
    const std::size_t nFirst = strText.find_first_not_of(" \t");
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
    const auto [ptr, ec] = std::from_chars(strTrimmed.data(), pEnd, nBits);
    if (ec != std::errc{} || ptr != pEnd || nBits < 1 ||
        nBits > 8 * DataSizeBytes(formula.m_nDataSize)) {
        return std::nullopt;
    }
    return nBits;
}
