// The row of the formula panel that says how a formula's values become the
// integers that are written: "Written as [Signed] [all] bits, [wrap],
// rounded [toward zero]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CDialog;
class CFormula;

// Fills the row's three lists with the choices, in the order of their
// tables, each with the text a screen reader reads for it.
void FillIntegerChoices(CDialog& window);
// Shows the formula's four settings in the row.
void ShowIntegerSettings(CDialog& window, const CFormula& formula);

// The bits field's text for a formula: "all" for every bit of its data
// size, else the bits written (a width larger than the data size, kept from
// a larger size, writes every bit and shows the size's bits).
std::string IntegerBitsText(const CFormula& formula);
// The width that strText asks of formula: kAllBits for "all" or nothing, a
// number from 1 to the data size's bits as it stands; none for anything
// else, which the field refuses.
std::optional<std::int32_t> ParseIntegerBits(const std::string& strText, const CFormula& formula);
