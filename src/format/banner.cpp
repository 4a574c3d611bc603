/*
 * Builds the banner by appending its lines in order, each opened by the marker the caller passes,
 * so that one layout serves formats with different comment signs.
 */
#include "format/banner.h"

namespace {

constexpr std::string_view kBannerRule =
    "------------------------------------------------------------------------------";
// "Automagicly" is the banner's own spelling, kept as every file has it.
constexpr std::string_view kBannerVersion =
    "\t\t\t- Automagicly generated datafile, by Serivox v1.1\n";

}  // namespace

std::string BuildBanner(std::string_view marker, std::string_view title) {
    std::string text;
    text.append(marker).append(kBannerRule).append("\n").append(marker).append("  ");
    text.append(title);
    text.append("\n").append(marker).append(kBannerRule).append("\n");
    text.append(marker).append("\n");
    // The version text brings its own line feed, unlike the rule and the credit, so none is
    // appended here.
    text.append(marker).append(kBannerVersion);
    text.append(marker).append("\t\t\t- ").append(kCreditText).append("\n");
    return text;
}
