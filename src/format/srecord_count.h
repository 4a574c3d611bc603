// The count record that an S-record file writes after its data records: how
// many data records there are, S5 with a 16-bit count or S6 with a 24-bit
// one. The record is optional, and a count that does not fit would be
// false, so a file of more records than 24 bits count has none.
#pragma once

#include <cstdint>
#include <string>

// The most data records that an S5 record counts, and that an S6 record does.
inline constexpr std::uint64_t kMaxS5Count = 0xFFFF;
inline constexpr std::uint64_t kMaxS6Count = 0xFFFFFF;

// The count record of nRecords data records, with its line feed: S5 up to
// kMaxS5Count, S6 up to kMaxS6Count; empty beyond.
std::string BuildSRecordCount(std::uint64_t nRecords);
