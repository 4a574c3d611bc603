#include "format/asm_text.h"

#include <array>

#include "format/banner.h"
#include "format/written_value.h"

namespace {

// The two upper-case hexadecimal digits of every byte.
constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs[static_cast<std::size_t>(i)] = {kHex[i >> 4], kHex[i & 15]};
    }
    return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kHexPairs = MakeHexPairs();

}  // namespace

// A "0" goes in front when the first digit is A to F, so the digits go one
// place on then.
char* FormatAsmLiteral(char* p, double value, std::int32_t nDataSize) {
    const int nBytes = DataSizeBytes(nDataSize);
    if (nBytes == 0) {
        return p;
    }
    const std::uint32_t bits = ValueToLowBits(value);
    const int nTop = static_cast<int>((bits >> (8 * nBytes - 4)) & 15);
    p[0] = '0';
    char* q = p + (nTop > 9 ? 1 : 0);
    for (int b = nBytes - 1; b >= 0; --b) {
        const auto& pair = kHexPairs[(bits >> (8 * b)) & 0xFF];
        q[0] = pair[0];
        q[1] = pair[1];
        q += 2;
    }
    *q++ = 'h';
    return q;
}

std::string FormatAsmLiteral(double value, int nDataSize) {
    char buffer[kMaxAsmLiteral];
    return std::string(buffer, FormatAsmLiteral(buffer, value, nDataSize));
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
