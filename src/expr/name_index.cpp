/*
 * Answers which formula a name refers to by binary search over an array of entries sorted by name.
 * Both ways of building fill the shared name text and the entries, then call Order, whose sorting
 * and minimums Find relies on. Nothing is updated afterwards, so an index describes the list only
 * as it stood when built.
 */
#include "expr/name_index.h"

#include <algorithm>

#include "expr/syntax.h"

CNameIndex::CNameIndex(const CProject& project, std::size_t nRenamed,
                       std::string_view strRenamedName) {
    const auto& formulas = project.m_formulas;
    std::size_t nLength = 0;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        nLength += k == nRenamed ? strRenamedName.size() : formulas[k]->m_strName.size();
    }
    m_names.reserve(nLength);
    m_entries.reserve(formulas.size());
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const std::string_view name = k == nRenamed ? strRenamedName : formulas[k]->m_strName;
        // The offset is taken before the name is appended; an offset, unlike a pointer, stays good
        // when the index is copied or moved. The minimum starts as the formula's own number.
        m_entries.push_back({m_names.size(), name.size(), k, formulas[k]->m_nId});
        for (const char c : name) {
            m_names += expr_syntax::ToUpper(c);
        }
    }
    Order();
}

CNameIndex CNameIndex::OfName(const CProject& project, std::string_view upperName) {
    CNameIndex index;
    index.m_names = upperName;
    const auto& formulas = project.m_formulas;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        if (expr_syntax::EqualsUpper(formulas[k]->m_strName, upperName)) {
            index.m_entries.push_back({0, upperName.size(), k, formulas[k]->m_nId});
        }
    }
    // The entries already stand in list order under one name, so this call matters for the
    // minimums.
    index.Order();
    return index;
}

void CNameIndex::Order() {
    std::sort(m_entries.begin(), m_entries.end(), [this](const CEntry& a, const CEntry& b) {
        const int nOrder = NameOf(a).compare(NameOf(b));
        return nOrder != 0 ? nOrder < 0 : a.nIndex < b.nIndex;
    });
    // From the end of each name's run to its start, the smallest number.
    for (std::size_t j = m_entries.size(); j-- > 1;) {
        // Numbers 5, 2, 7 under one name get minimums 2, 2, 7.
        if (NameOf(m_entries[j - 1]) == NameOf(m_entries[j])) {
            m_entries[j - 1].nMinimum = std::min(m_entries[j - 1].nMinimum, m_entries[j].nMinimum);
        }
    }
}

std::size_t CNameIndex::Find(std::string_view upperName, std::uint32_t nNumber) const {
    const auto begin = std::lower_bound(
        m_entries.begin(), m_entries.end(), upperName,
        [this](const CEntry& entry, std::string_view name) { return NameOf(entry) < name; });
    const auto end = std::upper_bound(
        begin, m_entries.end(), upperName,
        [this](std::string_view name, const CEntry& entry) { return name < NameOf(entry); });
    // The first position from which every formula is numbered nNumber or
    // above; the one before it is the last below.
    const auto past = std::partition_point(
        begin, end, [nNumber](const CEntry& entry) { return entry.nMinimum < nNumber; });
    // Its minimum is below nNumber and the next one's is not, so its own number must be: with 5,
    // 2, 7 and nNumber 6, the second.
    return past == begin ? kNone : std::prev(past)->nIndex;
}
