// The keys of a text project, as data: one row per key, with what it
// accepts, how it is stored into the model and how it is written back. The
// reader and the writer walk these tables and know no key by name, so a new
// setting is one row here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/formula.h"
#include "model/project_settings.h"

// A value of a text project as the keys see it. Texts are bytes: the reader
// has already decoded the { bytes = "..." } form.
struct CTextValue {
    enum EKind : unsigned { Boolean = 1, Integer = 2, String = 4 };
    EKind kind = Boolean;
    bool bValue = false;
    std::int64_t nValue = 0;
    std::string strValue;

    static CTextValue MakeBoolean(bool b) { return {Boolean, b, 0, {}}; }
    static CTextValue MakeInteger(std::int64_t n) { return {Integer, false, n, {}}; }
    static CTextValue MakeString(std::string str) { return {String, false, 0, std::move(str)}; }
};

// The formula a key reads into or writes from, with its position in the
// list counted from 1 (the number it has when the file gives none).
struct CFormulaSlot {
    CFormula& formula;
    std::uint32_t nPosition;
};
struct CConstFormulaSlot {
    const CFormula& formula;
    std::uint32_t nPosition;
};

template <typename Target, typename ConstTarget>
struct CTextKey {
    const char* pszName;
    unsigned nKinds;          // the CTextValue kinds it takes, or-ed
    const char* pszExpected;  // for a value of another kind: "must be PSZEXPECTED"
    // Stores a value of one of those kinds; returns what is wrong with it,
    // empty when it was taken.
    std::string (*pfnRead)(const CTextValue& value, Target target);
    // The value to write; none leaves the key out of the file.
    std::optional<CTextValue> (*pfnWrite)(ConstTarget target);
    // Keys with the same choice above 0 are alternatives: exactly one of them
    // must be given.
    int nChoice;
    // The note of a commented project, after the value.
    const char* pszNote;
};

using CProjectKey = CTextKey<CProjectSettings&, const CProjectSettings&>;
using CFormulaKey = CTextKey<CFormulaSlot, CConstFormulaSlot>;

// The keys at the top of the file, the keys of the range table, and the keys
// of each [[formula]] table, in the order they are written.
std::span<const CProjectKey> ProjectKeys();
std::span<const CProjectKey> RangeKeys();
std::span<const CFormulaKey> FormulaKeys();

// After the keys of a formula are read: what follows from the keys left
// out. given[i] tells whether FormulaKeys()[i] was in the file. The formula
// starts as a new formula numbered with its position.
void CompleteFormula(CFormula& formula, const std::vector<bool>& given);

// The names of the tables within a project: "range" and "formula".
inline constexpr const char* kRangeTableName = "range";
inline constexpr const char* kFormulaTableName = "formula";

// The key of keys whose name is nearest to strName (a typing slip away),
// for "did you mean"; empty when none is near.
std::string NearestName(const std::string& strName, std::span<const std::string> names);
