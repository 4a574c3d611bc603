// The banner that opens an assembly include and every POV-Ray frame: a rule,
// the title, a rule, an empty comment line, the version line and the credit
// line, each line starting with the format's comment marker.
#pragma once

#include <string>
#include <string_view>

// The wording of the last line of both banners, after "- ".
inline constexpr std::string_view kCreditText = "Serivox for Linux, lookup tables from formulae";

std::string BuildBanner(std::string_view marker, std::string_view title);
