// The names that the text formats give their arrays: which formula names a
// language takes as a name of its own.
#pragma once

#include <string>
#include <string_view>

inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
// A letter or an underscore, then letters, digits and underscores: the names
// of C and of Rust.
bool IsAsciiIdentifier(std::string_view name);

// Why a VHDL package cannot name an array name, or empty when it can: a
// basic identifier (a letter, then letters and digits with single
// underscores between them) that is no reserved word and none of the names
// the package itself uses (compared without letter case, as VHDL compares).
std::string WhyNotAVhdlName(std::string_view name);
// The same for a Rust static.
std::string WhyNotARustName(std::string_view name);
