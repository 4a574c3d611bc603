/*
 * Decides whether a name can stand as an identifier in C-like text, VHDL or Rust. The two language
 * checks work alike: the shape of the name is tested first, then the whole word is looked up in
 * that language's table, and the result is a reason for refusal or an empty string. They differ in
 * letter case, which VHDL ignores and Rust does not. Nothing here keeps state, so calls are
 * independent.
 */
#include "format/identifiers.h"

#include <algorithm>
#include <iterator>

#include "model/text.h"

namespace {

// clang-format off
// The reserved words of VHDL-2008, and the names the package's own
// declarations use.
constexpr std::string_view kVhdlReserved[] = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume",
    "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus", "case",
    "component", "configuration", "constant", "context", "cover", "default", "disconnect",
    "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file", "for", "force",
    "function", "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial",
    "inout", "is", "label", "library", "linkage", "literal", "loop", "map", "mod", "nand", "new",
    "next", "nor", "not", "null", "of", "on", "open", "or", "others", "out", "package",
    "parameter", "port", "postponed", "procedure", "process", "property", "protected", "pure",
    "range", "record", "register", "reject", "release", "rem", "report", "restrict",
    "restrict_guarantee", "return", "rol", "ror", "select", "sequence", "severity", "shared",
    "signal", "sla", "sll", "sra", "srl", "strong", "subtype", "then", "to", "transport", "type",
    "unaffected", "units", "until", "use", "variable", "vmode", "vprop", "vunit", "wait", "when",
    "while", "with", "xnor", "xor",
    "ieee", "std", "std_logic", "std_logic_1164", "numeric_std", "signed", "unsigned", "natural",
    "integer",
};
// The keywords of Rust, strict and reserved, of every edition.
constexpr std::string_view kRustKeywords[] = {
    "as", "break", "const", "continue", "crate", "else", "enum", "extern", "false", "fn", "for",
    "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return",
    "self", "Self", "static", "struct", "super", "trait", "true", "type", "unsafe", "use",
    "where", "while", "async", "await", "dyn", "abstract", "become", "box", "do", "final",
    "macro", "override", "priv", "typeof", "unsized", "virtual", "yield", "try", "gen", "_",
};
// clang-format on

template <std::size_t N>
bool IsIn(const std::string_view (&words)[N], std::string_view name) {
    // Compares whole words with exact letter case, so a caller that ignores case must fold the
    // name first.
    return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

}  // namespace

bool IsAsciiIdentifier(std::string_view name) {
    // The empty test comes first because name[0] needs a character. The letter tests cover ASCII
    // only, so a byte of a UTF-8 accented letter is refused whatever the locale.
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

std::string WhyNotAVhdlName(std::string_view name) {
    // The empty test guards front() and back(). "a_1" passes, while "_a", "a_" and "a__b" each
    // fail one of the conditions.
    const bool bBasic = !name.empty() && IsAsciiLetter(name.front()) && name.back() != '_' &&
                        name.find("__") == std::string_view::npos &&
                        std::all_of(name.begin(), name.end(), [](char c) {
                            return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
                        });
    if (!bBasic) {
        return "a VHDL name starts with a letter and holds only letters, digits and single "
               "underscores between them";
    }
    // The table is in lower case, so "Signal" has to become "signal" to be found.
    const std::string lower = ToLowerAscii(name);
    // The table refuses whole words only, so "signal_1" passes, but any name that begins with
    // "serivox_" in any letter case is refused.
    if (IsIn(kVhdlReserved, lower) || lower.starts_with("serivox_")) {
        return "VHDL reserves it, or the package uses it";
    }
    return {};
}

std::string WhyNotARustName(std::string_view name) {
    if (!IsAsciiIdentifier(name)) {
        return "a Rust name starts with a letter or an underscore and holds only letters, digits "
               "and underscores";
    }
    // The name is looked up as written: "type" is refused and "Type" passes, which is why the
    // table lists both "self" and "Self". A lone "_" gets through the shape test above and is
    // stopped only by its entry here.
    if (IsIn(kRustKeywords, name)) {
        return "it is a keyword of Rust";
    }
    return {};
}
