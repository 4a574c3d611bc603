/*
 * Turns formula values and frame numbers into the bytes and text of the generated output. Raw
 * bytes and assembly literals are both cut from the low 32 bits that ValueToLowBits gives;
 * DataSizeBytes decides how much of them counts, and its 0 for an unknown code makes both writers
 * leave the value out. CAsmRowWriter alone keeps state between calls, the size of the open row,
 * which StartX has to reset at a new X. Both banners come from one builder and differ in comment
 * marker and title.
 */
#include "generate/encoders.h"

#include <cmath>
#include <limits>

#include "model/text.h"

namespace {

constexpr std::string_view kBannerRule =
    "------------------------------------------------------------------------------";
constexpr std::string_view kBannerVersion =
    "\t\t\t- Automagicly generated datafile, by Serivox v1.1\n";

// Decimal digits of an unsigned number, at least nWidth of them.
std::string FormatUnsigned(std::uint32_t value, std::size_t nWidth) {
    std::string digits;
    // The loop runs once even for 0, which gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    // Pads but never cuts: at width 5, 12 becomes 00012, while 123456 keeps its six digits.
    if (digits.size() < nWidth) {
        digits.insert(0, nWidth - digits.size(), '0');
    }
    return digits;
}

std::string BuildBanner(std::string_view marker, std::string_view title) {
    std::string text;
    text.append(marker).append(kBannerRule).append("\n").append(marker).append("  ");
    text.append(title);
    text.append("\n").append(marker).append(kBannerRule).append("\n");
    text.append(marker).append("\n");
    // kBannerVersion ends in its own line break, so none is added here.
    text.append(marker).append(kBannerVersion);
    text.append(marker).append("\t\t\t- ").append(kCreditText).append("\n");
    return text;
}

}  // namespace

std::string_view AsmDirective(int nDataSize) {
    switch (nDataSize) {
        case kDataSizeByte:
            return "DB";
        case kDataSizeWord:
            return "DW";
        case kDataSizeDoubleWord:
            return "DD";
        default:
            return {};
    }
}

int DataSizeBytes(int nDataSize) {
    switch (nDataSize) {
        case kDataSizeByte:
            return 1;
        case kDataSizeWord:
            return 2;
        case kDataSizeDoubleWord:
            return 4;
        default:
            return 0;
    }
}

void WriteText(COutputFile& file, std::string_view text) {
    file.Write(text);
}

int EncodeRawValue(double value, int nDataSize, int nByteOrder, unsigned char out[4]) {
    const std::uint32_t bits = ValueToLowBits(value);
    const int nCount = DataSizeBytes(nDataSize);
    for (int i = 0; i < nCount; ++i) {
        // The significance of the byte that goes to position i. The word 258 (0102h) gives 01 02
        // with the most significant byte first, otherwise 02 01. Bytes of out from nCount on are
        // left untouched.
        const int nByte = nByteOrder == kByteOrderMostSignificantFirst ? nCount - 1 - i : i;
        out[i] = static_cast<unsigned char>(bits >> (8 * nByte));
    }
    return nCount;
}

void WriteRawValue(COutputFile& file, double value, int nDataSize, int nByteOrder) {
    unsigned char bytes[4];
    const int nCount = EncodeRawValue(value, nDataSize, nByteOrder, bytes);
    for (int i = 0; i < nCount; ++i) {
        file.WriteByte(bytes[i]);
    }
}

std::string FormatAsmLiteral(double value, int nDataSize) {
    const int nDigits = 2 * DataSizeBytes(nDataSize);
    if (nDigits == 0) {
        return {};
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint32_t bits = ValueToLowBits(value);
    std::string literal;
    for (int i = nDigits - 1; i >= 0; --i) {
        literal.push_back(kHex[(bits >> (4 * i)) & 0xF]);
    }
    literal.push_back('h');
    // In ASCII the letters come after '9'. An assembler would read FFh as a name, hence 0FFh.
    if (literal[0] > '9') {
        literal.insert(literal.begin(), '0');
    }
    return literal;
}

void CAsmRowWriter::Write(COutputFile& file, const CFormula& formula) {
    // By data size code: kDataSizeByte, kDataSizeWord, kDataSizeDoubleWord.
    const int nSize = formula.m_nDataSize;
    if (DataSizeBytes(nSize) == 0) {
        // The open row survives a skipped value, since m_nRowSize is not changed: two bytes around
        // it still share one DB.
        return;  // no directive for this code: the value is left out
    }
    // After StartX the row size is kNoRow, which no size that passed the check above equals, so
    // the first value opens a row. Separators go before a value, so no row ends in a comma.
    if (nSize == m_nRowSize) {
        file.Write(", ");
    } else {
        file.Write("\n\t");
        file.Write(AsmDirective(nSize));
        file.Write("\t");
    }
    file.Write(FormatAsmLiteral(formula.m_dValue, nSize));
    m_nRowSize = nSize;
}

std::string BuildAsmBanner(std::string_view outputFileText) {
    return BuildBanner(";", outputFileText);
}

CFrameNameParts SplitFrameFileName(std::string_view outputFileText) {
    const std::size_t nLength = outputFileText.size();
    // A text under four characters is taken whole; nLength - 4 would wrap around.
    const std::string_view tail = outputFileText.substr(nLength < 4 ? 0 : nLength - 4);
    const std::string upperTail = ToUpperAscii(tail);
    if (upperTail == ".INC" || upperTail == ".DAT" || upperTail == ".POV") {
        // The suffix keeps its own case: A.Pov splits into A and .Pov.
        return {std::string(outputFileText.substr(0, nLength - 4)), std::string(tail)};
    }
    return {std::string(outputFileText), ".pov"};
}

std::string BuildFrameFileName(std::string_view outputFileText, std::int32_t x) {
    const CFrameNameParts parts = SplitFrameFileName(outputFileText);
    // A negative X is numbered by its unsigned 32-bit pattern: -1 gives 4294967295, here and in
    // BuildFrameLabel alike.
    return parts.strPrefix + FormatUnsigned(static_cast<std::uint32_t>(x), 5) + parts.strSuffix;
}

std::string BuildFrameLabel(std::int32_t x) {
    return "   (frame " + FormatUnsigned(static_cast<std::uint32_t>(x), 1) + ")";
}

std::string BuildFrameBanner(std::string_view frameFileName, std::string_view frameLabel) {
    return BuildBanner("//", std::string(frameFileName) + std::string(frameLabel));
}
