// What the generation run writes, byte for byte: the raw encoding of a value,
// the assembly literal and the DB/DW/DD rows, the banners of an assembly file
// and of a POV-Ray frame, the frame file names and the frame trailer. The run
// decides when each piece is written; these functions decide the bytes.
//
// Data size codes are those of model/formula.h; a value with another code
// (only a damaged project file holds one) is not written at all: no raw
// bytes, an empty literal, no row piece.
// Byte order codes: any code other than kByteOrderMostSignificantFirst puts
// the least significant byte first.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "generate/output_file.h"
#include "model/formula.h"

// The wording of the last line of both banners, after "- ".
inline constexpr std::string_view kCreditText = "Serivox for Linux, lookup tables from formulae";

// Written after the last formula of every X of a frame file. The name is a
// string: POV-Ray takes no bare file name after #include.
inline constexpr std::string_view kFrameTrailer = "\n\n#include \"main.pov\"\n";

// Truncation toward zero to a signed 64-bit integer; NaN and every value
// outside that range give -2^63.
inline std::int64_t ValueToInteger(double value) {
    // 2^63 is exact as a double; every double in [-2^63, 2^63) truncates to
    // a value that fits. The comparison is false for NaN.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(value >= -kLimit && value < kLimit)) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}
// The low 32 bits of ValueToInteger(value): every byte a value can give.
inline std::uint32_t ValueToLowBits(double value) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ValueToInteger(value)));
}

// The bytes that a value of data size code nDataSize occupies: 1, 2 or 4, and
// 0 for a code that names no size.
int DataSizeBytes(int nDataSize);

// The assembler directive of a data size code: "DB", "DW" or "DD", and
// empty for a code that names no size.
std::string_view AsmDirective(int nDataSize);

// The 1, 2 or 4 bytes that the raw format writes for the value, in file
// order, into out; returns their number (0 for a code that names no size).
int EncodeRawValue(double value, int nDataSize, int nByteOrder, unsigned char out[4]);

void WriteText(COutputFile& file, std::string_view text);
// The low 1, 2 or 4 bytes of the value's integer, in the given byte order.
void WriteRawValue(COutputFile& file, double value, int nDataSize, int nByteOrder);
// "%08Xh" of the low 32 bits, cut to 2, 4 or 8 digits and h, with a "0" in
// front when it starts with A to F: 0FFh, 0FFFFh, 00001234h.
std::string FormatAsmLiteral(double value, int nDataSize);

// The DB/DW/DD rows of the assembly formats: consecutive values of one size
// share a row, a change of size or a new X opens a new one.
class CAsmRowWriter {
public:
    // The first value of every X opens a new row.
    void StartX() { m_nRowSize = kNoRow; }
    // Writes formula.m_dValue as the next value of the current X.
    void Write(COutputFile& file, const CFormula& formula);

private:
    // A number that is no data size code.
    static constexpr int kNoRow = 10000;
    int m_nRowSize = kNoRow;
};

// The six lines that open an assembly include file.
std::string BuildAsmBanner(std::string_view outputFileText);

// The frame file of X for the output file text: frames.pov gives
// frames00012.pov at X 12; a text not ending in .inc, .dat or .pov (any case)
// gets the number and ".pov" appended.
std::string BuildFrameFileName(std::string_view outputFileText, std::int32_t x);

// The two parts of every frame file's name around its number: "frames" and
// ".pov" for frames.pov.
struct CFrameNameParts {
    std::string strPrefix;
    std::string strSuffix;
};
CFrameNameParts SplitFrameFileName(std::string_view outputFileText);
// "   (frame 12)".
std::string BuildFrameLabel(std::int32_t x);
// The five lines that open a frame file.
std::string BuildFrameBanner(std::string_view frameFileName, std::string_view frameLabel);
