// The lexical pieces of the formula language: its character sets, limits and
// the helpers of its one parser.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace expr_syntax {

// The body of a number.
inline constexpr std::string_view kNumberChars = "0123456789.";
// The first character of a function call.
inline constexpr std::string_view kFunctionStartChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^";
// The characters of a function name, matched against the upper-cased text.
inline constexpr std::string_view kFunctionNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^0123456789.";

inline constexpr double kPi = 3.141592653589793;
inline constexpr int kMaxArguments = 10;

// Calls nested deeper than this are refused with kTooDeepMessage (followed by
// the text of the call that would go deeper) instead of exhausting the stack.
inline constexpr int kMaxDepth = 1000;
inline constexpr std::string_view kTooDeepMessage =
    "Formula nested too deeply (more than 1000 calls):\n";

inline char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest prefix of text whose characters all occur in allowed; empty
// when text or allowed is empty or the first character is not allowed.
inline std::string_view FilterPrefix(std::string_view text, std::string_view allowed) {
    std::size_t n = 0;
    while (n < text.size() && allowed.find(text[n]) != std::string_view::npos) {
        ++n;
    }
    return text.substr(0, n);
}

// Whether name, with a-z turned into A-Z, equals upper.
inline bool EqualsUpper(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (ToUpper(name[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

// For every '(' of whole, the position of the ')' that closes it: the first
// ')' after it at which the brackets between balance; npos when none does.
// That position does not depend on anything before the '(', so it holds for
// every slice of whole too. open is scratch storage.
inline void FindClosingBrackets(std::string_view whole, std::vector<std::size_t>& close,
                                std::vector<std::size_t>& open) {
    close.assign(whole.size(), std::string_view::npos);
    open.clear();
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == '(') {
            open.push_back(i);
        } else if (whole[i] == ')' && !open.empty()) {
            close[open.back()] = i;
            open.pop_back();
        }
    }
}

// With close from FindClosingBrackets(whole, ...): the offset within slice (a
// slice of whole) of the ')' that closes the '(' at offset i of slice, or
// npos when it is not closed within slice.
inline std::size_t CloseWithin(const std::vector<std::size_t>& close, std::string_view whole,
                               std::string_view slice, std::size_t i) {
    const auto nBase = static_cast<std::size_t>(slice.data() - whole.data());
    const std::size_t nClose = close[nBase + i];
    return nClose == std::string_view::npos || nClose - nBase >= slice.size()
               ? std::string_view::npos
               : nClose - nBase;
}

}  // namespace expr_syntax
