/*
 * Splits a text into ordinary runs and single characters or bytes that must not be shown raw, then
 * tests or escapes it by way of those pieces. ForEachShownPiece decodes one UTF-8 sequence at a
 * time and classifies it; the test and the escaping are both callbacks on it, so they agree on
 * what counts as ordinary. The pieces are views into the caller's text and hold only as long as
 * that text does.
 */
#include "model/shown_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, and
// its code point; 0 for a byte that starts none.
std::size_t DecodeUtf8(std::string_view text, std::uint32_t& nCode) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        nCode = c;
        return 1;
    }
    std::size_t nLength = 0;
    std::uint32_t nMin = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
        nCode = c & 0x1Fu;
        nMin = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        nCode = c & 0x0Fu;
        nMin = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        nCode = c & 0x07u;
        nMin = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < nLength) {
        return 0;
    }
    for (std::size_t i = 1; i < nLength; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: E2 80 AE gives 0x2, then 0x80, then 0x202E.
        nCode = (nCode << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode.
    if (nCode < nMin || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF) {
        return 0;
    }
    return nLength;
}

bool IsHidingCharacter(std::uint32_t nCode) {
    return nCode < 0x20 || (nCode >= 0x7F && nCode <= 0x9F) || nCode == 0x061C || nCode == 0x200E ||
           nCode == 0x200F || (nCode >= 0x2028 && nCode <= 0x202E) ||
           (nCode >= 0x2066 && nCode <= 0x2069);
}

bool IsLayout(const CShownPiece& piece) {
    return piece.kind == CShownPiece::EKind::Control &&
           (piece.nCode == '\n' || piece.nCode == '\t');
}

// Writes the highest digit first, with leading zeros: 0x1b in two digits gives "1", then "b".
void AppendHex(std::string& out, std::uint32_t nValue, int nDigits) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = nDigits - 1; i >= 0; --i) {
        out += kHex[(nValue >> (4 * i)) & 0xF];
    }
}

}  // namespace

void ForEachShownPiece(std::string_view text, const std::function<void(const CShownPiece&)>& each) {
    std::size_t nRun = 0;  // where the run of ordinary characters began
    std::size_t i = 0;
    // Sees i and nRun by reference, so it must be called before i moves past the special
    // character. It gives nothing for an empty run, as between two neighbouring controls.
    const auto endRun = [&] {
        if (i > nRun) {
            each({CShownPiece::EKind::Text, text.substr(nRun, i - nRun), 0});
        }
    };
    while (i < text.size()) {
        std::uint32_t nCode = 0;
        // The loop condition keeps this view non-empty, which DecodeUtf8 needs since it reads the
        // first byte unchecked.
        const std::size_t nLength = DecodeUtf8(text.substr(i), nCode);
        if (nLength != 0 && !IsHidingCharacter(nCode)) {
            i += nLength;
            continue;
        }
        endRun();
        if (nLength == 0) {
            each({CShownPiece::EKind::InvalidByte, text.substr(i, 1),
                  static_cast<unsigned char>(text[i])});
            // Moves on by one byte only, so decoding resumes at the very next one: E2 80 before an
            // "A" gives two invalid bytes, and the "A" stays ordinary text.
            i += 1;
        } else {
            each({CShownPiece::EKind::Control, text.substr(i, nLength), nCode});
            i += nLength;
        }
        nRun = i;
    }
    endRun();
}

// An empty text has no pieces and counts as shown as it is.
bool IsShownAsItIs(std::string_view text, bool bKeepLayout) {
    bool bAsItIs = true;
    ForEachShownPiece(text, [&](const CShownPiece& piece) {
        bAsItIs =
            bAsItIs && (piece.kind == CShownPiece::EKind::Text || (bKeepLayout && IsLayout(piece)));
    });
    return bAsItIs;
}

std::string EscapeControlCharacters(std::string_view text, bool bKeepLayout) {
    std::string shown;
    shown.reserve(text.size());
    ForEachShownPiece(text, [&](const CShownPiece& piece) {
        if (piece.kind == CShownPiece::EKind::Text || (bKeepLayout && IsLayout(piece))) {
            shown += piece.text;
        } else if (piece.nCode == '\r') {
            shown += "\\r";
        } else if (piece.nCode == '\n') {
            shown += "\\n";
        } else if (piece.nCode == '\t') {
            shown += "\\t";
        } else if (piece.kind == CShownPiece::EKind::InvalidByte || piece.nCode <= 0x7F) {
            shown += "\\x";
            AppendHex(shown, piece.nCode, 2);
        } else {
            shown += "\\u";
            // Four digits are enough, since the highest character classed as hiding is U+2069.
            AppendHex(shown, piece.nCode, 4);
        }
    });
    return shown;
}
