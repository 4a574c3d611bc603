// The written values of the included formulae of a run, kept for the formats
// that write each formula's values together (the C header, VHDL and Rust
// arrays) while the run commits them X by X. Up to a fixed budget they stay
// in memory; beyond it they go out in segments to an unnamed temporary file
// (beside the output, or in the temporary folder), which vanishes with the
// store, so that the memory held stays the same however long the range.
//
// A segment holds the values of S X of every column, column after column:
//
//     segment k:  column 0, X kS .. kS+S-1 | column 1, the same X | ...
//
// so that a column comes back in one read per segment, in X order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/descriptor.h"
#include "format/output_format.h"
#include "format/written_value.h"

class CColumnStore {
public:
    // The values that a store keeps in memory at most.
    static constexpr std::size_t kMemoryBudget = 8 * 1024 * 1024;

    // One column for each formula of formulae (list indices), of its
    // written values by its own rule with what overrides changes of it. strFolder ("" or ending
    // with '/') is where the temporary file goes first. nExpected: about how many X will come (the
    // range's), so that a short run takes little memory. nBudget: tests make it small.
    CColumnStore(const CProject& project, std::vector<std::size_t> formulae, CValueRule overrides,
                 std::string strFolder, std::uint64_t nExpected,
                 std::size_t nBudget = kMemoryBudget);

    // Keeps the values of the committed X. False once the temporary file
    // could not be made or written (GetErrno); the values after it are lost.
    bool Append(const CCommittedX& committed);

    std::size_t GetColumnCount() const { return m_formulae.size(); }
    std::uint64_t GetCount() const { return m_nCount; }
    // The smallest and the largest value of column c; 0 for no values.
    std::int64_t GetMin(std::size_t c) const { return m_nCount == 0 ? 0 : m_mins[c]; }
    std::int64_t GetMax(std::size_t c) const { return m_nCount == 0 ? 0 : m_maxes[c]; }
    // Hands the values of column c to each in X order, in pieces. False
    // when reading them back failed (GetErrno).
    bool ForEachPiece(std::size_t c,
                      const std::function<void(const std::int64_t*, std::size_t)>& each);

    int GetErrno() const { return m_nErrno; }

private:
    bool Spill();
    bool OpenSpill();

    std::vector<std::size_t> m_formulae;
    std::vector<CSizeView> m_views;  // by column
    const std::string m_strFolder;
    std::size_t m_nSegmentX = 1;  // S
    // The segment being filled: column c's values from c * S.
    std::vector<std::int64_t> m_segment;
    std::size_t m_nInSegment = 0;
    std::uint64_t m_nSpilled = 0;  // segments in the file
    std::uint64_t m_nCount = 0;
    std::vector<std::int64_t> m_mins;
    std::vector<std::int64_t> m_maxes;
    CDescriptor m_spill;
    int m_nErrno = 0;
};
