#include "projectfile/text_project_pieces.h"

#include <algorithm>

namespace {

constexpr std::string_view kFormulaHeader = "[[formula]]";

// Whether a line that is exactly the formula header starts at nAt.
bool HeaderLineAt(std::string_view text, std::size_t nAt) {
    if (nAt != 0 && text[nAt - 1] != '\n') {
        return false;
    }
    if (text.substr(nAt, kFormulaHeader.size()) != kFormulaHeader) {
        return false;
    }
    const std::string_view rest = text.substr(nAt + kFormulaHeader.size());
    return rest.empty() || rest.starts_with("\n") || rest.starts_with("\r\n");
}

// The start of the first header line at or after nFrom; npos for none.
std::size_t NextHeaderLine(std::string_view text, std::size_t nFrom) {
    for (std::size_t nAt = text.find(kFormulaHeader, nFrom); nAt != std::string_view::npos;
         nAt = text.find(kFormulaHeader, nAt + 1)) {
        if (HeaderLineAt(text, nAt)) {
            return nAt;
        }
    }
    return std::string_view::npos;
}

// The line feeds of text, counted in blocks with a narrow counter so that
// the compiler counts many bytes at once.
std::uint32_t CountLineFeeds(std::string_view text) {
    constexpr std::size_t kBlock = 4096;
    std::uint32_t nLines = 0;
    for (std::size_t nFrom = 0; nFrom < text.size(); nFrom += kBlock) {
        const std::string_view block = text.substr(nFrom, kBlock);
        std::uint32_t nInBlock = 0;
        for (const char c : block) {
            nInBlock += c == '\n' ? 1u : 0u;
        }
        nLines += nInBlock;
    }
    return nLines;
}

// Whether text holds """ or ''' anywhere: what may open a multi-line string.
// The bytes are looked at in blocks, each without a branch, so that the
// compiler looks at many at once; quotes in pairs are common, in threes rare.
bool HoldsTripleQuote(std::string_view text) {
    constexpr std::size_t kBlock = 4096;
    if (text.size() < 3) {
        return false;
    }
    const std::size_t nStarts = text.size() - 2;
    for (std::size_t nFrom = 0; nFrom < nStarts; nFrom += kBlock) {
        const std::size_t nTo = std::min(nStarts, nFrom + kBlock);
        std::uint8_t nAny = 0;
        for (std::size_t i = nFrom; i < nTo; ++i) {
            const char c = text[i];
            const auto nQuote = static_cast<std::uint8_t>(c == '"' || c == '\'');
            const auto nSecond = static_cast<std::uint8_t>(c == text[i + 1]);
            const auto nThird = static_cast<std::uint8_t>(c == text[i + 2]);
            nAny |= nQuote & nSecond & nThird;
        }
        if (nAny != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<CTextPiece> CutAtFormulaTables(std::string_view text, std::size_t nMaxPieces) {
    const std::vector<CTextPiece> whole = {{text, 0}};
    if (nMaxPieces < 2 || text.size() < kSmallestCutText || HoldsTripleQuote(text)) {
        return whole;
    }
    const std::size_t nFirst = NextHeaderLine(text, 0);
    if (nFirst == std::string_view::npos) {
        return whole;
    }
    // What comes before the first formula, then the formulae in pieces of
    // about equal size.
    std::vector<std::size_t> starts = {0, nFirst};
    const std::size_t nFormulaPieces = nMaxPieces - 1;
    const std::size_t nStep = std::max<std::size_t>((text.size() - nFirst) / nFormulaPieces, 1);
    for (std::size_t i = 1; i < nFormulaPieces; ++i) {
        const std::size_t nAt =
            NextHeaderLine(text, std::max(nFirst + i * nStep, starts.back() + 1));
        if (nAt == std::string_view::npos) {
            break;
        }
        starts.push_back(nAt);
    }
    std::vector<CTextPiece> pieces;
    std::uint32_t nLines = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t nEnd = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const std::string_view piece = text.substr(starts[i], nEnd - starts[i]);
        pieces.push_back({piece, nLines});
        nLines += CountLineFeeds(piece);
    }
    return pieces;
}

std::uint32_t CountFormulaHeaders(std::string_view piece) {
    std::uint32_t nHeaders = 0;
    for (std::size_t nAt = NextHeaderLine(piece, 0); nAt != std::string_view::npos;
         nAt = NextHeaderLine(piece, nAt + 1)) {
        ++nHeaders;
    }
    return nHeaders;
}
