/*
 * Turns the settings and formulae of a project into typed text values and back, by way of three
 * tables whose rows pair a read function with a write function. A read function checks the value,
 * stores it straight into the settings or formula it is handed, and returns an error text, empty
 * on success. A write function returns the value to put in the file, or nothing to leave the key
 * out. Values with numeric codes and range values go through shared helpers, so that what is
 * written reads back the same. Once a formula's keys are read, CompleteFormula supplies a missing
 * name; NearestName finds the suggestion for a misspelt one.
 */
#include "projectfile/text_project_keys.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <vector>

#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/text.h"

namespace {

// ---- Codes by name ----

struct CCodeName {
    std::int32_t nCode;
    // A view, not a copy: the characters it points to must outlive every table that holds this
    // entry.
    std::string_view name;
};

// The output format indices by the names serivox-gen gives them; none is
// the -1 of a format list with nothing selected.
constexpr auto kFormatNames = std::to_array<CCodeName>({
    {kFormatRaw, "raw"},
    {kFormatAsm, "asm"},
    {kFormatAsmLf, "asm-lf"},
    {kFormatPov, "pov"},
    {kFormatNone, "none"},
});

// The list is built from kDataSizes on the first call and shared afterwards. Formulae may be read
// on several threads at once; the initialisation of a local static runs once even then, and the
// finished list is only read. The reference stays good for the life of the program, so a span over
// it may be passed on.
const std::vector<CCodeName>& SizeNames() {
    static const std::vector<CCodeName> names = [] {
        std::vector<CCodeName> list;
        for (const CDataSize& size : kDataSizes) {
            list.push_back({size.nCode, size.shortName});
        }
        return list;
    }();
    return names;
}

const std::vector<CCodeName>& OrderNames() {
    static const std::vector<CCodeName> names = [] {
        std::vector<CCodeName> list;
        for (const CByteOrder& order : kByteOrders) {
            list.push_back({order.nCode, order.name});
        }
        return list;
    }();
    return names;
}

// "raw, asm, asm-lf, pov or none".
std::string ListNames(std::span<const CCodeName> names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With one name no separator is added. With two, i = 1 is already the last, so the result
        // is "big-endian or little-endian" with no comma; commas appear from three names on.
        text += i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ");
        text += names[i].name;
    }
    return text;
}

// Takes the 64-bit value so that the test comes before narrowing; after a cast to 32 bits it could
// no longer fail.
bool FitsInt32(std::int64_t n) {
    return n >= std::numeric_limits<std::int32_t>::min() &&
           n <= std::numeric_limits<std::int32_t>::max();
}

// A code given by its name or as a number; pszWhat names it in messages.
std::string ReadCode(const CTextValue& value, std::span<const CCodeName> names, const char* pszWhat,
                     std::int32_t& nCode) {
    // A number is accepted whether or not a name exists for it. WriteCode writes a code without a
    // name as its number, so this branch is what brings such a code back unchanged. On an error
    // nCode keeps its earlier value.
    if (value.kind == CTextValue::Integer) {
        if (!FitsInt32(value.nValue)) {
            return std::string("a ") + pszWhat + " code must be between -2147483648 and 2147483647";
        }
        nCode = static_cast<std::int32_t>(value.nValue);
        return {};
    }
    // The rows using this function take strings and integers only, so the value is a string here.
    // The match is exact, capitals included; a name differing only in case still fails but is
    // suggested below.
    for (const CCodeName& name : names) {
        if (name.name == value.strValue) {
            nCode = name.nCode;
            return {};
        }
    }
    // NearestName takes a span of std::string, hence the copies; they are made only on the way to
    // an error.
    std::vector<std::string> known;
    for (const CCodeName& name : names) {
        known.emplace_back(name.name);
    }
    // For the format 'rwa' the whole message is: unknown format 'rwa'; did you mean 'raw'? (use
    // raw, asm, asm-lf, pov or none, or a code number). Without a near name the middle part is
    // missing.
    std::string strError = std::string("unknown ") + pszWhat + " '" + value.strValue + "'";
    if (const std::string strNear = NearestName(value.strValue, known); !strNear.empty()) {
        strError += "; did you mean '" + strNear + "'?";
    }
    return strError + " (use " + ListNames(names) + ", or a code number)";
}

// A code's name where it has one, its number otherwise.
CTextValue WriteCode(std::int32_t nCode, std::span<const CCodeName> names) {
    // The first entry with the code wins, so if two names shared a code the earlier one would be
    // written.
    for (const CCodeName& name : names) {
        if (name.nCode == nCode) {
            return CTextValue::MakeString(std::string(name.name));
        }
    }
    return CTextValue::MakeInteger(nCode);
}

// ---- Range texts ----

// A range text is written as an integer when that integer, read back as a
// text, is the same text; otherwise it is kept as the text it is.
CTextValue WriteRangeText(const std::string& strText) {
    const std::int32_t nValue = ConvertRangeText(strText);
    // The comparison is on the exact text, so "256" can become an integer, while "010", "+5" or an
    // expression stays a quoted string: std::to_string yields no leading zero or plus sign, and
    // writing the number would lose what was typed.
    if (std::to_string(nValue) == strText) {
        return CTextValue::MakeInteger(nValue);
    }
    return CTextValue::MakeString(strText);
}

// The model keeps range ends and step as texts. A string is stored unexamined, even when empty or
// not a number; judging it is not the reader's part.
std::string ReadRangeText(const CTextValue& value, std::string& strText) {
    if (value.kind == CTextValue::String) {
        strText = value.strValue;
        return {};
    }
    if (!FitsInt32(value.nValue)) {
        return "a range value must be between -2147483648 and 2147483647 (a text in quotes is "
               "kept as it is)";
    }
    // The stored text is plain decimal however the integer was spelled: 0x10 in the file becomes
    // "16".
    strText = std::to_string(value.nValue);
    return {};
}

// ---- The rows ----

constexpr unsigned kString = CTextValue::String;
// Each kind is a separate bit, so a row can or several together and a value's kind can be tested
// against the mask.
constexpr unsigned kInteger = CTextValue::Integer;
constexpr unsigned kBoolean = CTextValue::Boolean;
constexpr unsigned kStringOrInteger = kString | kInteger;
constexpr int kNoChoice = 0;
// expression and input: what the formula's text is.
constexpr int kTextChoice = 1;

// The order of the rows is the order of the keys in the file. The lambdas capture nothing, which
// lets them convert to the plain function pointers of CTextKey; a row can therefore reach only the
// value and target it is given.
const CProjectKey kProjectKeys[] = {
    {"format", kStringOrInteger, "a string (raw, asm, asm-lf, pov or none) or a code number",
     [](const CTextValue& value, CProjectSettings& settings) {
         return ReadCode(value, kFormatNames, "format", settings.m_nFormat);
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return WriteCode(settings.m_nFormat, kFormatNames);
     },
     kNoChoice, "raw, asm, asm-lf, pov or none"},
    {"output", kString, "a string",
     [](const CTextValue& value, CProjectSettings& settings) {
         settings.m_strOutputFile = value.strValue;
         // Spelled out rather than written as {}, because the lambda's return type is deduced from
         // this statement and must be std::string to fit the function pointer.
         return std::string();
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return CTextValue::MakeString(settings.m_strOutputFile);
     },
     kNoChoice, "the file written; pov names its frames after it"},
    {"overwrite", kBoolean, "true or false",
     [](const CTextValue& value, CProjectSettings& settings) {
         settings.m_bOverwrite = value.bValue;
         return std::string();
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return CTextValue::MakeBoolean(settings.m_bOverwrite);
     },
     kNoChoice, "replace the output file when it exists"},
};

// These rows have the same target as the top-level ones, since the range is part of the settings;
// only the place of the keys in the file differs.
const CProjectKey kRangeKeys[] = {
    {"from", kStringOrInteger, "an integer or a string",
     [](const CTextValue& value, CProjectSettings& settings) {
         return ReadRangeText(value, settings.m_strRangeStart);
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return WriteRangeText(settings.m_strRangeStart);
     },
     kNoChoice, nullptr},
    {"to", kStringOrInteger, "an integer or a string",
     [](const CTextValue& value, CProjectSettings& settings) {
         return ReadRangeText(value, settings.m_strRangeEnd);
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return WriteRangeText(settings.m_strRangeEnd);
     },
     kNoChoice, nullptr},
    {"step", kStringOrInteger, "an integer or a string",
     [](const CTextValue& value, CProjectSettings& settings) {
         return ReadRangeText(value, settings.m_strRangeStep);
     },
     [](const CProjectSettings& settings) -> std::optional<CTextValue> {
         return WriteRangeText(settings.m_strRangeStep);
     },
     kNoChoice, nullptr},
};

// The position of a row matters beyond the order of writing: the given flags passed to
// CompleteFormula are indexed by it.
const CFormulaKey kFormulaKeys[] = {
    {"name", kString, "a string",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_strName = value.strValue;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return CTextValue::MakeString(slot.formula.m_strName);
     },
     kNoChoice, "later formulae refer to it as %name"},
    {"expression", kString, "a string",
     [](const CTextValue& value, CFormulaSlot slot) {
         // Both expression and input store their text in m_strExpression, and m_bIsFormula alone
         // tells which it is. Text and flag must be set together, or a file name would be taken
         // for an expression.
         slot.formula.m_strExpression = value.strValue;
         slot.formula.m_bIsFormula = true;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         if (!slot.formula.m_bIsFormula) {
             return std::nullopt;
         }
         return CTextValue::MakeString(slot.formula.m_strExpression);
     },
     kTextChoice, "or input = \"FILE\": the next value of a file at each X"},
    {"input", kString, "a string",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_strExpression = value.strValue;
         slot.formula.m_bIsFormula = false;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         // The opposite test of the one in the expression row, so for any formula exactly one of
         // the two keys is written, as kTextChoice demands on reading.
         if (slot.formula.m_bIsFormula) {
             return std::nullopt;
         }
         return CTextValue::MakeString(slot.formula.m_strExpression);
     },
     kTextChoice, "or expression = \"...\""},
    {"size", kStringOrInteger, "a string (byte, word or dword) or a code number",
     [](const CTextValue& value, CFormulaSlot slot) {
         return ReadCode(value, SizeNames(), "size", slot.formula.m_nDataSize);
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return WriteCode(slot.formula.m_nDataSize, SizeNames());
     },
     kNoChoice, "byte, word or dword"},
    {"order", kStringOrInteger, "a string (big-endian or little-endian) or a code number",
     [](const CTextValue& value, CFormulaSlot slot) {
         return ReadCode(value, OrderNames(), "order", slot.formula.m_nByteOrder);
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return WriteCode(slot.formula.m_nByteOrder, OrderNames());
     },
     kNoChoice, "little-endian or big-endian"},
    // How the values become integers: each left out where it is the
    // default.
    {"signed", kBoolean, "true or false",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_bSigned = value.bValue;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         // Only false is ever written; a file without the key leaves the formula with the value it
         // started with.
         if (slot.formula.m_bSigned) {
             return std::nullopt;
         }
         return CTextValue::MakeBoolean(false);
     },
     kNoChoice, "false: unsigned integers"},
    {"bits", kInteger, "an integer",
     [](const CTextValue& value, CFormulaSlot slot) {
         // Checked on the 64-bit value before the cast: 4294967297 would otherwise narrow to 1 and
         // pass as a valid width.
         if (value.nValue < 1 || value.nValue > kMostBits) {
             return "bits must be between 1 and " + std::to_string(kMostBits);
         }
         slot.formula.m_nBits = static_cast<std::int32_t>(value.nValue);
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         if (slot.formula.m_nBits == kAllBits) {
             return std::nullopt;
         }
         return CTextValue::MakeInteger(slot.formula.m_nBits);
     },
     kNoChoice, "the integers' width, at most the size's"},
    {"overflow", kString, "\"wrap\" or \"saturate\"",
     [](const CTextValue& value, CFormulaSlot slot) {
         // Unlike size and order, this key takes names only, with no code number as an
         // alternative.
         const COverflowChoice* pChoice = FindOverflowKey(value.strValue);
         if (pChoice == nullptr) {
             // The explicit std::string keeps both returns of the lambda the same type; a bare
             // literal would be deduced as const char* and not compile beside the other return.
             return std::string("overflow must be \"wrap\" or \"saturate\"");
         }
         slot.formula.m_eOverflow = pChoice->eOverflow;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         const COverflowChoice* pChoice =
             FindOverflowChoice(static_cast<std::int32_t>(slot.formula.m_eOverflow));
         // The null test has to come first, since the lookup by number may find no entry and
         // pChoice is dereferenced right after it.
         if (pChoice == nullptr || pChoice->eOverflow == EOverflow::Wrap) {
             return std::nullopt;
         }
         return CTextValue::MakeString(std::string(pChoice->key));
     },
     kNoChoice, "beyond the width: \"wrap\" or \"saturate\""},
    {"rounding", kString, "\"toward-zero\", \"nearest\" or \"down\"",
     [](const CTextValue& value, CFormulaSlot slot) {
         const CRoundingChoice* pChoice = FindRoundingKey(value.strValue);
         if (pChoice == nullptr) {
             return std::string("rounding must be \"toward-zero\", \"nearest\" or \"down\"");
         }
         slot.formula.m_eRounding = pChoice->eRounding;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         const CRoundingChoice* pChoice =
             FindRoundingChoice(static_cast<std::int32_t>(slot.formula.m_eRounding));
         if (pChoice == nullptr || pChoice->eRounding == ERounding::TowardZero) {
             return std::nullopt;
         }
         return CTextValue::MakeString(std::string(pChoice->key));
     },
     kNoChoice, "\"toward-zero\", \"nearest\" or \"down\""},
    {"included", kBoolean, "true or false",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_bIncluded = value.bValue;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return CTextValue::MakeBoolean(slot.formula.m_bIncluded);
     },
     kNoChoice, "written to the output"},
    {"comment", kString, "a string",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_strComments = value.strValue;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return CTextValue::MakeString(slot.formula.m_strComments);
     },
     kNoChoice, nullptr},
    {"pov", kString, "a string",
     [](const CTextValue& value, CFormulaSlot slot) {
         slot.formula.m_strPovString = value.strValue;
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         return CTextValue::MakeString(slot.formula.m_strPovString);
     },
     kNoChoice, "the line of each POV-Ray frame"},
    {"id", kInteger, "an integer",
     [](const CTextValue& value, CFormulaSlot slot) {
         // The whole unsigned 32-bit range is allowed. The negative test is needed because -1
         // would be cast to 4294967295, a valid id.
         if (value.nValue < 0 || value.nValue > std::numeric_limits<std::uint32_t>::max()) {
             return std::string("an id must be between 0 and 4294967295");
         }
         slot.formula.m_nId = static_cast<std::uint32_t>(value.nValue);
         return std::string();
     },
     [](CConstFormulaSlot slot) -> std::optional<CTextValue> {
         // The reader numbers a formula with its position before reading its keys, so an equal id
         // need not be stored. The third formula with id 3 gets no key; with id 7 it gets id = 7.
         if (slot.formula.m_nId == slot.nPosition) {
             return std::nullopt;
         }
         return CTextValue::MakeInteger(slot.formula.m_nId);
     },
     kNoChoice, "only where it is not the position in the list"},
};

// The edits that turn one text into the other (insert, delete, replace a
// character, or exchange two neighbours).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits from the first i characters of a to the first j of b. The
    // extra row and column stand for the empty beginning, so empty texts need no special case. The
    // whole table is kept because an exchange looks back two rows.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            // In order: drop a character of a, add one of b, or go on diagonally, which is free
            // when the two characters are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
            // Without this step 'fromat' would be two edits from 'format'; exchanging r and o
            // makes it one. The tests on i and j come first to keep the unsigned indices from
            // running below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

// The span refers to a static table, so it stays valid for as long as the program runs.
std::span<const CProjectKey> ProjectKeys() {
    return kProjectKeys;
}

std::span<const CProjectKey> RangeKeys() {
    return kRangeKeys;
}

std::span<const CFormulaKey> FormulaKeys() {
    return kFormulaKeys;
}

// Must run after all keys of the formula are read, because the name depends on the final m_nId and
// the id row comes after the name row. given needs an entry for every row of kFormulaKeys.
void CompleteFormula(CFormula& formula, const std::vector<bool>& given) {
    // A formula without a name is named after its number, as a new formula
    // of the window is: the number given, or its position.
    for (std::size_t i = 0; i < std::size(kFormulaKeys); ++i) {
        // The test is on whether the key was given, not on the name being empty, so name = ""
        // stays empty. The string_view makes == compare characters instead of pointers.
        if (std::string_view(kFormulaKeys[i].pszName) == "name" && !given[i]) {
            // A temporary formula with the same number supplies the name: an unnamed second
            // formula with id = 7 is named as formula 7, not 2.
            formula.m_strName = CFormula(formula.m_nId).m_strName;
        }
    }
}

std::string NearestName(const std::string& strName, std::span<const std::string> names) {
    // A slip is at most two edits, and fewer than half the name's letters:
    // 'expresion' is 'expression', 'x' is nothing.
    constexpr std::size_t kMaxSlips = 2;
    std::string strBest;
    // Starting one above the limit lets the single test against nBest enforce both the limit and
    // the search for a smaller distance. As the test is strict, the earlier of two equally near
    // names is kept.
    std::size_t nBest = kMaxSlips + 1;
    // Only the searched name is lowered, so 'Format' is at distance 0 from 'format'; a capital in
    // a known name would still count as an edit.
    const std::string strLower = ToLowerAscii(strName);
    for (const std::string& name : names) {
        const std::size_t nDistance = EditDistance(strLower, name);
        // Doubling the distance avoids the rounding of a halved length: one edit in 'raw' passes
        // as 2 < 3, where 3 / 2 = 1 would reject it. Two edits need a longer name of at least five
        // characters.
        if (nDistance < nBest && nDistance * 2 < std::max(strName.size(), name.size())) {
            nBest = nDistance;
            strBest = name;
        }
    }
    return strBest;
}
