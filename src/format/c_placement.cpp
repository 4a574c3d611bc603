/*
 * Vets the attribute text and header names that are to be pasted into generated C, and builds the
 * include lines. Both checks return a reason for refusal, or an empty string when the text is
 * acceptable, and both start from the same one-line test. The line builder does no checking
 * itself, so a name has to pass its check first.
 */
#include "format/c_placement.h"

namespace {

bool IsPrintableAscii(char c) {
    return c >= 0x20 && c < 0x7F;
}

// Why text holds what a line of C cannot carry inside a declaration: a byte
// that is no printable ASCII (a line break among them), or the opener of a
// comment (which would swallow the rest) or its closer.
std::string WhyNotOneLine(std::string_view text) {
    for (const char c : text) {
        if (!IsPrintableAscii(c)) {
            return "it must be one line of printable ASCII characters";
        }
    }
    // Quotes are not looked at here, so a "//" inside a string literal or a header path is refused
    // too.
    for (const std::string_view comment : {"/*", "*/", "//"}) {
        if (text.find(comment) != std::string_view::npos) {
            return "it must not hold " + std::string(comment) + ", which opens or closes a comment";
        }
    }
    return {};
}

}  // namespace

std::string WhyNotACAttribute(std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        return "it is empty";
    }
    if (std::string strWhy = WhyNotOneLine(text); !strWhy.empty()) {
        return strWhy;
    }
    std::string closers;  // the brackets open at this point, innermost last
    char cQuote = '\0';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a literal, brackets, commas and semicolons are plain text; only the same quote
        // character ends it.
        if (cQuote != '\0') {
            cQuote = c == cQuote ? '\0' : cQuote;
            continue;
        }
        switch (c) {
            case '"':
            case '\'':
                cQuote = c;
                break;
            case '(':
                closers.push_back(')');
                break;
            case '[':
                closers.push_back(']');
                break;
            case ')':
            case ']':
                // Comparing with the innermost open bracket refuses wrong nesting as well as
                // surplus closers: in "([)]" the ')' meets an expected ']'.
                if (closers.empty() || closers.back() != c) {
                    return std::string("its '") + c + "' closes no bracket of its own";
                }
                closers.pop_back();
                break;
            case ',':
                if (closers.empty()) {
                    return "a comma outside parentheses would declare another name";
                }
                break;
            case '{':
            case '}':
            case ';':
            case '\\':
            case '=':
            case '#':
                return std::string("it must not hold '") + c + "', which would end the declaration";
            default:
                break;
        }
    }
    if (cQuote != '\0') {
        return "a quote in it is not closed";
    }
    if (!closers.empty()) {
        return "a bracket in it is not closed";
    }
    return {};
}

std::string WhyNotACInclude(std::string_view text) {
    if (std::string strWhy = WhyNotOneLine(text); !strWhy.empty()) {
        return strWhy;
    }
    std::string_view name = text;
    // The length test keeps a lone '"' from counting as both delimiters. A mismatched pair such as
    // <a.h" is not stripped, so the search for stray delimiters below refuses it.
    if (text.size() >= 2 && ((text.front() == '<' && text.back() == '>') ||
                             (text.front() == '"' && text.back() == '"'))) {
        name = text.substr(1, text.size() - 2);
    }
    // Catches "<>" as well as empty text, and has to come before front() and back(), which need a
    // character.
    if (name.empty()) {
        return "it names no header";
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return "a header's name does not start or end with a blank";
    }
    if (name.find_first_of("<>\"\\") != std::string_view::npos) {
        return "a header's name holds no quote, angle bracket or backslash";
    }
    return {};
}

std::string CIncludeLine(std::string_view text) {
    // The first character alone decides, since an accepted name that opens with a delimiter also
    // closes with it: a.h becomes <a.h>, while "a.h" keeps its quotes.
    const bool bDelimited = !text.empty() && (text.front() == '<' || text.front() == '"');
    return "#include " + (bDelimited ? std::string(text) : "<" + std::string(text) + ">") + "\n";
}
