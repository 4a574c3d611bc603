// Text from a project as it may be shown without deceiving whoever reads it.
// A project file can hold any bytes in its names, texts and paths: a
// carriage return or an escape sequence would make a terminal overwrite
// what it showed, set its title or hide text, and a direction override
// would show a name backwards. Such characters are told apart here for the
// escapes that serivox-gen shows (below); the window, whose framework knows
// no model, shows the same classes as symbols on its own:
//
//   - C0 controls (0x00 to 0x1F) and DEL (0x7F);
//   - C1 controls (U+0080 to U+009F) and the characters that change the
//     direction of the text around them (U+061C, U+200E, U+200F, U+202A to
//     U+202E, U+2066 to U+2069), and the line and paragraph separators
//     U+2028 and U+2029;
//   - bytes that are no part of well-formed UTF-8.
//
// Everything else is shown as it is; the stored text never changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct CShownPiece {
    enum class EKind {
        Text,         // characters shown as they are
        Control,      // one character of the classes above: nCode
        InvalidByte,  // one byte that is no part of UTF-8: nCode
    };
    EKind kind = EKind::Text;
    std::string_view text;  // the bytes of the piece
    std::uint32_t nCode = 0;
};

// Hands each to the pieces of text in order: runs of ordinary characters,
// and each character or byte of the classes above on its own.
void ForEachShownPiece(std::string_view text, const std::function<void(const CShownPiece&)>& each);

// Whether text holds no character of the classes above (bKeepLayout: line
// feeds and tabs aside).
bool IsShownAsItIs(std::string_view text, bool bKeepLayout = true);

// The text with every character of the classes above written as an escape
// that shows it: \r, \n and \t, \x1b for other C0 controls, DEL and bytes
// that are not UTF-8, \u202e for the others. bKeepLayout keeps line feeds and
// tabs as they are, for text whose lines and columns are the tool's own.
std::string EscapeControlCharacters(std::string_view text, bool bKeepLayout = true);
