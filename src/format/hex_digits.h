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

// The low nDigits upper-case hexadecimal digits of bits, the most
// significant first, at p (two per byte, and one of the half byte above them
// when nDigits is odd); returns the end.
inline char* WriteHexDigits(char* p, std::uint64_t bits, int nDigits) {
    if (nDigits % 2 != 0) {
        *p++ = hex_digits_detail::kHexPairs[(bits >> (4 * (nDigits - 1))) & 0xF][1];
    }
    for (int b = nDigits / 2 - 1; b >= 0; --b) {
        const auto& pair = hex_digits_detail::kHexPairs[(bits >> (8 * b)) & 0xFF];
        p[0] = pair[0];
        p[1] = pair[1];
        p += 2;
    }
    return p;
}
