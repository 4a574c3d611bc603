// The text of the assembly formats: the literal of a value, the DB/DW/DD rows
// and the banner that opens the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/written_value.h"
#include "model/data_sizes.h"

// The most characters a literal takes: a "0", eight digits and h.
inline constexpr std::size_t kMaxAsmLiteral = 10;

// Writes the literal of the value by the rule of view at p and returns its
// end: "%08Xh" of the low 32 bits of its integer, cut to the 2, 4 or 8
// digits of its data size and h, with a "0" in front when it starts with A
// to F (0FFh, 0FFFFh, 00001234h); nothing for a code that names no size.
// The step every literal of a row is made by.
char* FormatAsmLiteral(char* p, double value, const CSizeView& view);
// The same from the low bits of the value's integer, for data size code
// nDataSize.
char* FormatAsmBits(char* p, std::uint32_t bits, std::int32_t nDataSize);
// The literal by the plain conversion (truncated toward zero, the low
// bits of the size), as a string.
std::string FormatAsmLiteral(double value, int nDataSize);

// The DB/DW/DD rows of the assembly formats: consecutive values of one size
// share a row, a change of size or a new X opens a new one. Values of a size
// code that names no size leave no trace and keep the row going.
class CAsmRowWriter {
public:
    // The first value of every X opens a new row.
    void StartX() { m_nRowSize = kNoRow; }
    // What goes before the next value of the current X, of size code
    // nDataSize: ", " on its row, or a line feed, a tab, the directive and a
    // tab for a new row; empty for a code that names no size (nothing is
    // written).
    std::string Next(std::int32_t nDataSize);

private:
    // A number that is no data size code.
    static constexpr std::int32_t kNoRow = 10000;
    std::int32_t m_nRowSize = kNoRow;
};

// The six lines that open an assembly include file.
std::string BuildAsmBanner(std::string_view outputFileText);
