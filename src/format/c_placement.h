// Where the C header export puts its arrays, for the targets that want them
// somewhere else than a plain const array: text after each array's
// declarator (PROGMEM for the flash of an AVR, a section or an alignment
// attribute), headers included before the arrays (that define such a
// macro), and the split form, in which the header only declares the arrays
// (extern) and a source file of their own defines them, so that a program
// holds each table once however many files include the header.
//
//     static const int16_t wave[256] PROGMEM = {      (one header)
//     extern const int16_t wave[256] PROGMEM;         (split: the header)
//     const int16_t wave[256] PROGMEM = {             (split: the source)
//
// Each text is checked before it is written, so that no text can break the
// file: it stays on one line and within its declaration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CCPlacement {
    // After each array's declarator; empty for none.
    std::string strAttribute;
    // Included after <stdint.h>, in order: "avr/pgmspace.h" as
    // <avr/pgmspace.h>; a name given in <> or "" as it is given.
    std::vector<std::string> includes;
    // The split form: the file that defines the arrays, which the header
    // then declares; empty for one header that defines them itself.
    std::string strSourceFile;

    bool IsSplit() const { return !strSourceFile.empty(); }
};

// Why text cannot follow an array's declarator, or empty when it can: it is
// printable ASCII without a brace, a semicolon, a backslash, '=', '#' or a
// comment; its parentheses and brackets pair up, its quotes close, and a
// comma stands only inside parentheses.
std::string WhyNotACAttribute(std::string_view text);
// Why text cannot name an included header, or empty when it can: a name,
// or one in <> or "", of printable ASCII without a backslash, a quote or an
// angle bracket inside, a comment opener, or blanks at its ends.
std::string WhyNotACInclude(std::string_view text);
// The line that includes the header text names (checked already).
std::string CIncludeLine(std::string_view text);
