/*
 * Turns values into hexadecimal assembler literals, written into a caller's buffer without a
 * terminator, and picks the text that goes before each one in a data row.
 */
#include "format/asm_text.h"

#include "format/banner.h"
#include "format/hex_digits.h"
#include "format/written_value.h"

// A "0" goes in front when the first digit is A to F, so the digits go one
// place on then.
char* FormatAsmLiteral(char* p, double value, const CSizeView& view) {
    return FormatAsmBits(p, view.LowBits(value), view.GetRule().nDataSize);
}

char* FormatAsmBits(char* p, std::uint32_t bits, std::int32_t nDataSize) {
    const int nBytes = DataSizeBytes(nDataSize);
    // Returning here also keeps the shift below from being by -4.
    if (nBytes == 0) {
        return p;
    }
    const int nTop = static_cast<int>((bits >> (8 * nBytes - 4)) & 15);
    // The '0' survives only when the top digit is a letter; otherwise the digits overwrite it:
    // 0xFF in one byte gives 0FFh, 0x12 gives 12h.
    p[0] = '0';
    char* q = WriteHexDigits(p + (nTop > 9 ? 1 : 0), bits, 2 * nBytes);
    *q++ = 'h';
    return q;
}

std::string FormatAsmLiteral(double value, int nDataSize) {
    char buffer[kMaxAsmLiteral];
    return std::string(buffer, FormatAsmLiteral(buffer, value, CSizeView(nDataSize, false)));
}

std::string CAsmRowWriter::Next(std::int32_t nDataSize) {
    const CDataSize* pSize = FindDataSize(nDataSize);
    if (pSize == nullptr) {
        return {};
    }
    if (nDataSize == m_nRowSize) {
        return ", ";
    }
    m_nRowSize = nDataSize;
    return "\n\t" + std::string(pSize->directive) + "\t";
}

std::string BuildAsmBanner(std::string_view outputFileText) {
    return BuildBanner(";", outputFileText);
}
