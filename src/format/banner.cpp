#include "format/banner.h"

namespace {

constexpr std::string_view kBannerRule =
    "------------------------------------------------------------------------------";
// "Automagicly" is the banner's own spelling, kept as every file has it.
constexpr std::string_view kBannerVersion =
    "\t\t\t- Automagicly generated datafile, by Serivox v1.1\n";

// A control character (a line feed or a carriage return would end the
// comment's line) becomes '?'.
void AppendControlFree(std::string& text, std::string_view title) {
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
}

}  // namespace

std::string BuildBanner(std::string_view marker, std::string_view title) {
    std::string text;
    text.append(marker).append(kBannerRule).append("\n").append(marker).append("  ");
    AppendControlFree(text, title);
    text.append("\n").append(marker).append(kBannerRule).append("\n");
    text.append(marker).append("\n");
    text.append(marker).append(kBannerVersion);
    text.append(marker).append("\t\t\t- ").append(kCreditText).append("\n");
    return text;
}
