// Upper-case hexadecimal digits, two per byte, for every format that writes
// its values or bytes in hexadecimal: the assembly literals, the memory
// files, the VHDL literals and the records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hex_digits_detail {

constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs[static_cast<std::size_t>(i)] = {kHex[i >> 4], kHex[i & 15]};
    }
    return pairs;
}

// The two digits of every byte.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = MakeHexPairs();

}  // namespace hex_digits_detail

// Two upper-case hexadecimal digits per byte of the low nDigits / 2 bytes of
// bits (nDigits even), the most significant first, at p; returns the end.
inline char* WriteHexDigits(char* p, std::uint64_t bits, int nDigits) {
    for (int b = nDigits / 2 - 1; b >= 0; --b) {
        const auto& pair = hex_digits_detail::kHexPairs[(bits >> (8 * b)) & 0xFF];
        p[0] = pair[0];
        p[1] = pair[1];
        p += 2;
    }
    return p;
}
