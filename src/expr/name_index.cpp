/*
 * Groups the formulae by upper-cased name and turns each group's numbers into suffix minimums, so
 * that a lookup is one hash probe and a binary search.
 */
#include "expr/name_index.h"

#include <algorithm>

#include "expr/syntax.h"

CNameIndex::CNameIndex(const CProject& project, std::size_t nRenamed,
                       std::string_view strRenamedName) {
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        std::string upper(k == nRenamed ? strRenamedName : formulas[k]->m_strName);
        for (char& c : upper) {
            c = expr_syntax::ToUpper(c);
        }
        CEntries& entries = m_byName[std::move(upper)];
        entries.indices.push_back(k);
        entries.minimums.push_back(formulas[k]->m_nId);
    }
    // Needs every number in place, as it works from the back: 5, 2, 7 become 2, 2, 7. No group is
    // empty, so size() - 1 cannot wrap.
    for (auto& [name, entries] : m_byName) {
        std::vector<std::uint32_t>& minimums = entries.minimums;
        for (std::size_t j = minimums.size() - 1; j-- > 0;) {
            minimums[j] = std::min(minimums[j], minimums[j + 1]);
        }
    }
}

std::size_t CNameIndex::Find(std::string_view upperName, std::uint32_t nNumber) const {
    const auto it = m_byName.find(upperName);
    if (it == m_byName.end()) {
        return kNone;
    }
    const std::vector<std::uint32_t>& minimums = it->second.minimums;
    // The first position from which every formula is numbered nNumber or
    // above; the one before it is the last below.
    const auto nPast = static_cast<std::size_t>(
        std::partition_point(minimums.begin(), minimums.end(),
                             [nNumber](std::uint32_t nMin) { return nMin < nNumber; }) -
        minimums.begin());
    // The minimum at nPast - 1 is below nNumber and any after it is not, so that formula's own
    // number is below: for 2, 2, 7 and nNumber 6, nPast is 2.
    return nPast == 0 ? kNone : it->second.indices[nPast - 1];
}
