// The formulae of a list by name, for resolving references: built once for a
// list (a run builds one for all its texts), it finds the formula that a
// reference names without walking the list, by the same rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // The list index of the last formula in list order whose number is below
    // nNumber (unsigned) and whose name, with a-z as A-Z, is upperName; kNone
    // when there is none.
    std::size_t Find(std::string_view upperName, std::uint32_t nNumber) const;

private:
    // The formulae of one name in list order, and from each of them to the
    // end the smallest number: those minimums rise along the list, so the
    // last formula below a number is where they pass it.
    struct CEntries {
        std::vector<std::size_t> indices;
        std::vector<std::uint32_t> minimums;
    };
    struct CHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::unordered_map<std::string, CEntries, CHash, std::equal_to<>> m_byName;
};
