// The banner that opens an assembly include and every POV-Ray frame: a rule,
// the title, a rule, an empty comment line, the version line and the credit
// line, each line starting with the format's comment marker.
#pragma once

#include <string>
#include <string_view>

// The wording of the last line of both banners, after "- ".
inline constexpr std::string_view kCreditText = "Serivox for Linux, lookup tables from formulae";

// The title is project text (the output file text, a frame's name): each of
// its control characters is written as '?', so that it stays on the title's
// line and never becomes a line of code for the assembler or POV-Ray. Bytes
// beyond ASCII are kept, as names hold them.
std::string BuildBanner(std::string_view marker, std::string_view title);
