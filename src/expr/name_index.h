// The formulae of a list by name, for resolving references: built once for a
// list (a run builds one for all its texts), it finds the formula that a
// reference names without walking the list, by the same rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.h"

class CNameIndex {
public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // With nRenamed, the list index of a formula, that formula is indexed
    // under strRenamedName in place of its own name: the list as it was
    // before a rename.
    explicit CNameIndex(const CProject& project, std::size_t nRenamed = kNone,
                        std::string_view strRenamedName = {});

    // An index of only the formulae named upperName (with a-z as A-Z), for
    // a search of that one name: every other name finds none. One pass over
    // the list, without the sorting of a whole index.
    static CNameIndex OfName(const CProject& project, std::string_view upperName);

    // The list index of the last formula in list order whose number is below
    // nNumber (unsigned) and whose name, with a-z as A-Z, is upperName; kNone
    // when there is none.
    std::size_t Find(std::string_view upperName, std::uint32_t nNumber) const;

private:
    CNameIndex() = default;
    // Puts the entries in order and gives each its minimum.
    void Order();

    // One formula: its name's upper-case text in m_names, its list index,
    // and the smallest number from it to the last formula of its name.
    struct CEntry {
        std::size_t nNameBegin = 0;
        std::size_t nNameLength = 0;
        std::size_t nIndex = 0;
        std::uint32_t nMinimum = 0;
    };

    std::string_view NameOf(const CEntry& entry) const {
        return std::string_view(m_names).substr(entry.nNameBegin, entry.nNameLength);
    }

    // Every name, upper-case, one after the other.
    std::string m_names;
    // Sorted by name, and the formulae of one name in list order: their
    // minimums rise along the list, so the last formula below a number is
    // where they pass it. One block for all, which a big list builds
    // quickly, each time a run or a question needs it.
    std::vector<CEntry> m_entries;
};
