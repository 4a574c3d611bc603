// Text helpers shared by the core. Every conversion between numbers and text
// here is independent of the process locale: a decimal-comma locale must
// never change what a formula reads or what a file receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool IsTrimSpace(char c);
std::string TrimWhiteSpace(std::string_view text);
// The same trimming as a view into text.
std::string_view TrimView(std::string_view text);
// a-z to A-Z; every other byte unchanged.
std::string ToUpperAscii(std::string_view text);
// A-Z to a-z; every other byte unchanged.
std::string ToLowerAscii(std::string_view text);

// printf("%.*f", nDecimals, value): fixed notation, "inf", "-inf", "nan".
std::string FormatFixed(double value, int nDecimals = 6);
// The same text appended to out.
void AppendFixed(std::string& out, double value, int nDecimals = 6);
// The shortest text that reads back as the same double.
std::string FormatShortest(double value);
// Reads an optional '-', digits, an optional '.' and digits from the start of
// text, stopping at the first character that does not fit; no digits gives 0.
double ParseDecimalPrefix(std::string_view text);

// The conversion of a range text to an integer: leading white space, an
// optional sign, decimal digits up to the first other character; no digits
// gives 0, and a value beyond the signed 32-bit range clamps to its nearest
// end. The range fields, the run and %xMin/%xMax/%xStep all use this.
std::int32_t ConvertRangeText(std::string_view text);
// Whether that conversion finds any digit: a text without one reads as 0.
bool RangeTextHoldsNumber(std::string_view text);

// The longest line of a message that a box or standard error shows whole.
inline constexpr std::size_t kShownLineLength = 2000;
// A message as it is shown: every line longer than nMaxLine characters keeps
// its first nMaxLine and ends with "... (N more characters)". Messages echo
// formula texts, which a project file can make megabytes long; the message
// itself is kept whole, only its display is shortened.
std::string ShortenLongLines(std::string_view text, std::size_t nMaxLine = kShownLineLength);
