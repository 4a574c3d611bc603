// Reading a parsed project text, strictly: an unknown key, a value of the
// wrong type or out of range, or a formula with both or neither of its texts
// is a fault with its place; the first one in the file is the one told.
#include "projectfile/text_project_read.h"

#include <span>
#include <string_view>
#include <utility>

#include "projectfile/text_project_keys.h"

namespace {

// The one key of the form { bytes = "..." } of a text that is not UTF-8.
constexpr const char* kBytesKey = "bytes";

const char* DescribeType(toml::node_type type) {
    switch (type) {
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a floating-point number";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date and time";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::table:
            return "a table";
        case toml::node_type::none:
            break;
    }
    return "nothing";
}

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// Collects the names UnknownKey may suggest. The second list is for tables that are read outside
// the rows.
template <typename Key>
std::vector<std::string> NamesOf(std::span<const Key> keys,
                                 std::initializer_list<const char*> tables = {}) {
    std::vector<std::string> names;
    for (const Key& row : keys) {
        names.emplace_back(row.pszName);
    }
    for (const char* pszTable : tables) {
        names.emplace_back(pszTable);
    }
    return names;
}

// The fault is placed at the key, not at its value, and carries a suggestion only when NearestName
// returns a name.
CTextFault UnknownKey(const toml::key& key, const std::vector<std::string>& names) {
    std::string strMessage = "unknown key " + Quoted(key.str());
    if (const std::string strNear = NearestName(std::string(key.str()), names); !strNear.empty()) {
        strMessage += "; did you mean " + Quoted(strNear) + "?";
    }
    return FaultAt(key.source(), std::move(strMessage));
}

// The bytes of a { bytes = "..." } text: each character one byte.
std::optional<std::string> DecodeBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for ASCII
        // without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            // The parser hands over well-formed UTF-8 only: C2 and C3 start
            // U+0080 to U+00FF.
            bytes += static_cast<char>(((c & 0x03u) << 6) | (text[i + 1] & 0x3F));
            // Both bytes of the pair are used up. For C3 A9, C3 gives 0xC0 and A9 gives 0x29,
            // together the one byte 0xE9.
            i += 2;
        } else {
            // Characters from U+0100 up start with C4 or higher and have no single byte, so the
            // whole text is refused.
            return std::nullopt;
        }
    }
    return bytes;
}

// The value of key as a CTextValue of a kind the key takes, or the fault.
template <typename Key>
std::optional<CTextValue> ValueOf(const toml::key& key, const toml::node& node, const Key& row,
                                  CFaults& faults) {
    // Stays empty for types with no branch below, such as dates, arrays and floating-point
    // numbers, and for a table where the key takes no string; the check at the end reports them
    // all.
    std::optional<CTextValue> value;
    if (const auto* pString = node.as_string()) {
        value = CTextValue::MakeString(pString->get());
    } else if (const auto* pInteger = node.as_integer()) {
        value = CTextValue::MakeInteger(pInteger->get());
    } else if (const auto* pBoolean = node.as_boolean()) {
        value = CTextValue::MakeBoolean(pBoolean->get());
    } else if (const auto* pTable = node.as_table(); pTable && (row.nKinds & CTextValue::String)) {
        // A text that is not UTF-8: { bytes = "..." }.
        const toml::node* pBytes = nullptr;
        // Any other key ends the reading at once, so after the loop pBytes is either the value of
        // the one key or null for an empty table.
        for (auto&& [inner, innerNode] : *pTable) {
            if (inner.str() != kBytesKey) {
                faults.Add(UnknownKey(inner, {kBytesKey}));
                return std::nullopt;
            }
            pBytes = &innerNode;
        }
        // An empty table has no inner value to point at, so its fault is placed at the table
        // itself.
        if (pBytes == nullptr || !pBytes->is_string()) {
            faults.Add(
                FaultAt(pBytes ? pBytes->source() : node.source(),
                        Quoted(key.str()) + " as { bytes = \"...\" } takes a string of bytes"));
            return std::nullopt;
        }
        std::optional<std::string> bytes = DecodeBytes(pBytes->as_string()->get());
        if (!bytes) {
            faults.Add(FaultAt(pBytes->source(),
                               "a string of bytes holds only the characters \\u0000 to \\u00FF"));
            return std::nullopt;
        }
        // From here on the decoded text is an ordinary string value, and the row's reader handles
        // it like a quoted one.
        value = CTextValue::MakeString(std::move(*bytes));
    }
    // nKinds is a mask with one bit for each kind the key takes. Testing it here means that
    // pfnRead only gets values of a kind its row allows.
    if (!value || (row.nKinds & value->kind) == 0) {
        faults.Add(FaultAt(node.source(), Quoted(key.str()) + " must be " + row.pszExpected +
                                              ", not " + DescribeType(node.type())));
        return std::nullopt;
    }
    return value;
}

// Reads one key of a table through its row; false when the key is no row.
template <typename Key, typename Target>
bool ReadKey(const toml::key& key, const toml::node& node, std::span<const Key> keys, Target target,
             std::vector<bool>& given, std::vector<const toml::key*>& choices, CFaults& faults) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key& row = keys[i];
        if (key.str() != row.pszName) {
            continue;
        }
        // Marked before the value is read, so that a key with a faulty value still counts as given
        // when CompleteFormula gets the list.
        given[i] = true;
        // Rows with the same positive nChoice exclude each other. The number is the index into
        // choices, which grows on demand: choice 1 needs a size of 2, and slot 0 stays unused.
        if (row.nChoice > 0) {
            const auto nChoice = static_cast<std::size_t>(row.nChoice);
            if (choices.size() <= nChoice) {
                choices.resize(nChoice + 1, nullptr);
            }
            // A reference into the vector, so that the assignment below records this key for the
            // next row of the group. It must be taken after the resize, which can move the
            // elements.
            const toml::key*& pOther = choices[nChoice];
            // The table is not walked in file order, so the key met second may stand first in the
            // text. The places are compared to put the fault at the later key and to name the two
            // in file order; the faults with empty messages serve only that comparison.
            if (pOther != nullptr) {
                const toml::key& later =
                    Before(FaultAt(pOther->source(), {}), FaultAt(key.source(), {})) ? key
                                                                                     : *pOther;
                const toml::key& earlier = &later == &key ? *pOther : key;
                faults.Add(FaultAt(later.source(), "a formula takes " + Quoted(earlier.str()) +
                                                       " or " + Quoted(later.str()) +
                                                       ", not both"));
            }
            pOther = &key;
        }
        // When there is no value, ValueOf has already added the fault.
        if (std::optional<CTextValue> value = ValueOf(key, node, row, faults)) {
            // The reader returns an empty text on success and otherwise the message, which is
            // placed at the value.
            if (std::string strError = row.pfnRead(*value, target); !strError.empty()) {
                faults.Add(FaultAt(node.source(), std::move(strError)));
            }
        }
        // True even after a fault: the key is known, and the caller must not report it as unknown
        // too.
        return true;
    }
    return false;
}

// "expression or input", for a formula that gives neither.
template <typename Key>
std::string ChoiceNames(std::span<const Key> keys, int nChoice) {
    // Joined to follow "neither" in the message: rows named a and b in one group give 'a' nor 'b'.
    std::string names;
    for (const Key& row : keys) {
        if (row.nChoice == nChoice) {
            names += (names.empty() ? "" : " nor ") + Quoted(row.pszName);
        }
    }
    return names;
}

// Adds a fault when no key of a choice group was given. The flags in given must match keys index
// by index, as ReadKey sets them.
template <typename Key>
void CheckChoicesGiven(std::span<const Key> keys, const std::vector<bool>& given,
                       const toml::source_region& where, CFaults& faults) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].nChoice <= 0) {
            continue;
        }
        bool bAny = false;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            bAny = bAny || (keys[j].nChoice == keys[i].nChoice && given[j]);
        }
        if (!bAny) {
            faults.Add(FaultAt(where, "this formula has neither " +
                                          ChoiceNames(keys, keys[i].nChoice) +
                                          "; give one of the two"));
            // One fault is enough; going on would add the same one again for the next row of this
            // group.
            return;
        }
    }
}

void ReadRange(const toml::key& key, const toml::node& node, CProjectSettings& settings,
               CFaults& faults) {
    const toml::table* pTable = node.as_table();
    if (pTable == nullptr) {
        faults.Add(FaultAt(node.source(), Quoted(key.str()) +
                                              " must be a table such as { from = 0, to = 256, "
                                              "step = 1 }, not " +
                                              DescribeType(node.type())));
        return;
    }
    // ReadKey needs a flag for each row, but nothing here looks at them afterwards: a range key
    // left out is no fault here and leaves its setting as it was.
    std::vector<bool> given(RangeKeys().size());
    std::vector<const toml::key*> choices;
    for (auto&& [inner, innerNode] : *pTable) {
        if (!ReadKey<CProjectKey, CProjectSettings&>(inner, innerNode, RangeKeys(), settings, given,
                                                     choices, faults)) {
            faults.Add(UnknownKey(inner, NamesOf(RangeKeys())));
        }
    }
}

std::unique_ptr<CFormula> ReadFormula(const toml::table& table, std::uint32_t nPosition,
                                      CFaults& faults) {
    auto pFormula = std::make_unique<CFormula>(nPosition);
    std::vector<bool> given(FormulaKeys().size());
    std::vector<const toml::key*> choices;
    const CFormulaSlot slot{*pFormula, nPosition};
    // The count runs over all formulae read with this object, so only the difference tells whether
    // this formula added a fault.
    const std::size_t nFaultsBefore = faults.Count();
    for (auto&& [key, node] : table) {
        if (!ReadKey<CFormulaKey, CFormulaSlot>(key, node, FormulaKeys(), slot, given, choices,
                                                faults)) {
            faults.Add(UnknownKey(key, NamesOf(FormulaKeys())));
        }
    }
    // A misspelt key is the fault to tell, not the text that it then lacks.
    if (faults.Count() == nFaultsBefore) {
        CheckChoicesGiven(FormulaKeys(), given, table.source(), faults);
    }
    // Runs for a formula with faults as well, so a returned formula is no sign of success; the
    // caller has to look at faults.
    CompleteFormula(*pFormula, given);
    return pFormula;
}

}  // namespace

void ReadFormulae(const toml::key& key, const toml::node& node, std::uint32_t nFirstPosition,
                  std::vector<std::unique_ptr<CFormula>>& formulae, CFaults& faults) {
    const toml::array* pArray = node.as_array();
    // toml++ also answers false for an empty array. Past this test each element is a table, which
    // the dereference in the loop relies on.
    if (pArray == nullptr || !pArray->is_array_of_tables()) {
        faults.Add(FaultAt(node.source(), Quoted(key.str()) +
                                              " must be formula tables, each under a line "
                                              "[[formula]], not " +
                                              DescribeType(node.type())));
        return;
    }
    formulae.reserve(pArray->size());
    for (const toml::node& element : *pArray) {
        // Counts what formulae already holds, so nFirstPosition is the number of the vector's
        // first element, not of this array's. Starting from 1 with an empty vector gives 1, 2, 3;
        // with two formulae already in it, the next is 3.
        const auto nPosition = static_cast<std::uint32_t>(nFirstPosition + formulae.size());
        formulae.push_back(ReadFormula(*element.as_table(), nPosition, faults));
    }
}

void ReadTopKeys(const toml::table& root, CProjectSettings& settings, CFaults& faults) {
    std::vector<bool> given(ProjectKeys().size());
    std::vector<const toml::key*> choices;
    for (auto&& [key, node] : root) {
        // Left to ReadFormulae, which the caller runs separately; without this skip the name would
        // be reported as unknown.
        if (key.str() == kFormulaTableName) {
            continue;
        }
        if (key.str() == kRangeTableName) {
            ReadRange(key, node, settings, faults);
        } else if (!ReadKey<CProjectKey, CProjectSettings&>(key, node, ProjectKeys(), settings,
                                                            given, choices, faults)) {
            // The two table names have no row, so they are added by hand for a misspelt one to get
            // its suggestion.
            faults.Add(
                UnknownKey(key, NamesOf(ProjectKeys(), {kRangeTableName, kFormulaTableName})));
        }
    }
}
