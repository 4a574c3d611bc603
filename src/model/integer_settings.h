// The four settings that say how a formula's value becomes the integer that
// is written: signed or unsigned, its width in bits, wrap or saturate, and
// the rounding. Each choice is described once here, with the word a project
// file or a command line uses for it and the texts a window shows for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/formula.h"

struct CSignednessChoice {
    bool bSigned;
    std::string_view key;         // in text projects and listings: "signed"
    std::string_view caption;     // in a list of choices: "Signed"
    std::string_view accessible;  // what a screen reader reads for it
};

inline constexpr CSignednessChoice kSignednessChoices[] = {
    {true, "signed", "Signed", "Signed: negative values in two's complement"},
    {false, "unsigned", "Unsigned", "Unsigned: from zero up"},
};

struct COverflowChoice {
    EOverflow eOverflow;
    std::string_view key;
    std::string_view caption;
    std::string_view accessible;
};

inline constexpr COverflowChoice kOverflowChoices[] = {
    {EOverflow::Wrap, "wrap", "wrap", "Wrap: a value that does not fit keeps its low bits"},
    {EOverflow::Saturate, "saturate", "saturate",
     "Saturate: a value that does not fit is clamped to the nearest limit"},
};

struct CRoundingChoice {
    ERounding eRounding;
    std::string_view key;
    std::string_view caption;
    std::string_view accessible;
};

inline constexpr CRoundingChoice kRoundingChoices[] = {
    {ERounding::TowardZero, "toward-zero", "toward zero",
     "Rounded toward zero: 2.9 gives 2, -2.9 gives -2"},
    {ERounding::Nearest, "nearest", "to nearest",
     "Rounded to nearest, halves away from zero: 2.5 gives 3, -2.5 gives -3"},
    {ERounding::Down, "down", "down", "Rounded down: 2.9 gives 2, -2.1 gives -3"},
};

// The row of a choice; null for a code that is no row (only a damaged file
// holds one).
const CSignednessChoice& SignednessChoiceOf(bool bSigned);
const COverflowChoice* FindOverflowChoice(std::int32_t nCode);
const CRoundingChoice* FindRoundingChoice(std::int32_t nCode);
// The row of a key ("saturate"); null for a word that names none.
const COverflowChoice* FindOverflowKey(std::string_view key);
const CRoundingChoice* FindRoundingKey(std::string_view key);

// The most bits a formula can have: those of a double word.
inline constexpr std::int32_t kMostBits = 32;

// The bits a formula's integer has: m_nBits, or every bit of its data size
// for kAllBits and for a width larger than the size; 0 for a data size code
// that names no size.
int WrittenBits(const CFormula& formula);
// Whether m_nBits is a width that a formula can hold: kAllBits or 1 to
// kMostBits.
constexpr bool IsStorableBits(std::int32_t nBits) {
    return nBits == kAllBits || (nBits >= 1 && nBits <= kMostBits);
}

// Whether the four settings are those of a formula that has never been
// given any: signed, every bit, wrapped, toward zero.
bool HasDefaultIntegerSettings(const CFormula& formula);
// Puts the four settings of from into to.
void CopyIntegerSettings(const CFormula& from, CFormula& to);
bool HaveSameIntegerSettings(const CFormula& a, const CFormula& b);

// "a signed byte", "an unsigned word", "a signed 12-bit word": what a
// formula's integers are, in messages. For a code that names no size,
// "data size 7".
std::string DescribeIntegerType(std::int32_t nDataSize, int nBits, bool bSigned);
