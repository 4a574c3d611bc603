#include "model/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

bool IsTrimSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimView(std::string_view text) {
    size_t nBegin = 0;
    size_t nEnd = text.size();
    while (nBegin < nEnd && IsTrimSpace(text[nBegin])) {
        ++nBegin;
    }
    while (nEnd > nBegin && IsTrimSpace(text[nEnd - 1])) {
        --nEnd;
    }
    return text.substr(nBegin, nEnd - nBegin);
}

std::string TrimWhiteSpace(std::string_view text) {
    return std::string(TrimView(text));
}

namespace {

// text with the letters from cFrom to cFrom + 25 moved to those from cTo.
std::string ShiftLetters(std::string_view text, char cFrom, char cTo) {
    std::string result(text);
    for (char& c : result) {
        if (c >= cFrom && c <= cFrom + 25) {
            c = static_cast<char>(c - cFrom + cTo);
        }
    }
    return result;
}

}  // namespace

std::string ToUpperAscii(std::string_view text) {
    return ShiftLetters(text, 'a', 'A');
}

std::string ToLowerAscii(std::string_view text) {
    return ShiftLetters(text, 'A', 'a');
}

std::string FormatFixed(double value, int nDecimals) {
    std::string text;
    AppendFixed(text, value, nDecimals);
    return text;
}

void AppendFixed(std::string& out, double value, int nDecimals) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The largest double in fixed notation has 309 digits before the point.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, nDecimals);
    if (ec != std::errc()) {
        out += "nan";
        return;
    }
    out.append(buffer, end);
}

std::string FormatShortest(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) {
        return "nan";
    }
    return std::string(buffer, end);
}

double ParseDecimalPrefix(std::string_view text) {
    size_t n = 0;
    bool bNegative = false;
    if (n < text.size() && text[n] == '-') {
        bNegative = true;
        ++n;
    }
    const size_t nDigitsBegin = n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        ++n;
    }
    bool bAnyDigit = n > nDigitsBegin;
    if (n < text.size() && text[n] == '.') {
        const size_t nFraction = n + 1;
        size_t m = nFraction;
        while (m < text.size() && text[m] >= '0' && text[m] <= '9') {
            ++m;
        }
        if (m > nFraction || bAnyDigit) {
            n = m;
        }
        bAnyDigit = bAnyDigit || m > nFraction;
    }
    if (!bAnyDigit) {
        return 0.0;  // nothing converted, as strtod gives for "-" or "."
    }
    const std::string_view digits = text.substr(nDigitsBegin, n - nDigitsBegin);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                     std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it is out of range; strtod
        // gives infinity for a text too large and 0 for one too small. Only a
        // non-zero digit before the point can make the value too large.
        const std::string_view whole = digits.substr(0, digits.find('.'));
        value = whole.find_first_not_of('0') == std::string_view::npos
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    }
    return bNegative ? -value : value;
}

namespace {

// Where the digits of a range text start: after leading white space and an
// optional sign.
size_t RangeDigitsStart(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && IsTrimSpace(text[n])) {
        ++n;
    }
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) {
        ++n;
    }
    return n;
}

}  // namespace

bool RangeTextHoldsNumber(std::string_view text) {
    const size_t n = RangeDigitsStart(text);
    return n < text.size() && text[n] >= '0' && text[n] <= '9';
}

std::int32_t ConvertRangeText(std::string_view text) {
    size_t n = RangeDigitsStart(text);
    const bool bNegative = n > 0 && text[n - 1] == '-';
    // Accumulate as a negative number so that the smallest value fits, and
    // stop growing once past either end: the result clamps.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        if (magnitude <= kMax + 1) {
            magnitude = magnitude * 10 + (text[n] - '0');
        }
        ++n;
    }
    if (bNegative) {
        return static_cast<std::int32_t>(-magnitude < kMin ? kMin : -magnitude);
    }
    return static_cast<std::int32_t>(magnitude > kMax ? kMax : magnitude);
}

std::string ShortenLongLines(std::string_view text, std::size_t nMaxLine) {
    std::string shown;
    for (std::size_t nBegin = 0;;) {
        const std::size_t nEnd = std::min(text.find('\n', nBegin), text.size());
        const std::size_t nLength = nEnd - nBegin;
        if (nLength > nMaxLine) {
            shown.append(text.substr(nBegin, nMaxLine));
            shown += "... (" + std::to_string(nLength - nMaxLine) + " more characters)";
        } else {
            shown.append(text.substr(nBegin, nLength));
        }
        if (nEnd == text.size()) {
            return shown;
        }
        shown += '\n';
        nBegin = nEnd + 1;
    }
}
