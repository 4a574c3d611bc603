/*
 * Turns the output file text and an X into the name, label and banner of one frame, and reads the
 * number back out of such a name. The text is cut once into what stands before and after the
 * number, and the number between them is written by the same digit routine as the label's.
 * ParseFrameNumber has to accept exactly what that routine writes at width 5, so the two must
 * change together.
 */
#include "format/pov_text.h"

#include "format/banner.h"
#include "model/text.h"

namespace {

// Decimal digits of an unsigned number, at least nWidth of them.
std::string FormatUnsigned(std::uint32_t value, std::size_t nWidth) {
    std::string digits;
    // The body runs once even for 0, which gives "0" rather than an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    if (digits.size() < nWidth) {
        digits.insert(0, nWidth - digits.size(), '0');
    }
    return digits;
}

}  // namespace

CFrameNameParts SplitFrameFileName(std::string_view outputFileText) {
    const std::size_t nLength = outputFileText.size();
    // A text shorter than four characters is taken whole, since nLength - 4 would wrap around; it
    // can then match no ending.
    const std::string_view tail = outputFileText.substr(nLength < 4 ? 0 : nLength - 4);
    const std::string upperTail = ToUpperAscii(tail);
    if (upperTail == ".INC" || upperTail == ".DAT" || upperTail == ".POV") {
        return {std::string(outputFileText.substr(0, nLength - 4)), std::string(tail)};
    }
    return {std::string(outputFileText), ".pov"};
}

std::string BuildFrameFileName(std::string_view outputFileText, std::int32_t x) {
    const CFrameNameParts parts = SplitFrameFileName(outputFileText);
    // The cast makes a negative X a large number: -1 is written as 4294967295.
    return parts.strPrefix + FormatUnsigned(static_cast<std::uint32_t>(x), 5) + parts.strSuffix;
}

std::string BuildFrameLabel(std::int32_t x) {
    return "   (frame " + FormatUnsigned(static_cast<std::uint32_t>(x), 1) + ")";
}

std::string BuildFrameBanner(std::string_view frameFileName, std::string_view frameLabel) {
    return BuildBanner("//", std::string(frameFileName) + std::string(frameLabel));
}

bool ParseFrameNumber(std::string_view digits, std::uint32_t& nValue) {
    if (digits.size() < 5 || digits.size() > 10) {
        return false;
    }
    std::uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits cannot overflow the 64-bit sum, so the limit is tested once at the end. "00012"
    // passes as 12, but "000012" is refused: no frame name is written that way.
    if (n > 0xFFFFFFFFu || (digits.size() > 5 && digits[0] == '0')) {
        return false;
    }
    nValue = static_cast<std::uint32_t>(n);
    return true;
}
