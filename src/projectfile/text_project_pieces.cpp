/*
 * Splits a text into views that lie end to end, cutting only where a header line begins. The
 * cutter first collects start offsets with the header search, then turns the stretch from each
 * start to the next into a piece carrying the number of newlines before it. The views point into
 * the caller's text, which must outlive them.
 */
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
    // A header followed by a space or a comment is no cut point; that formula then stays in the
    // piece before it.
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

}  // namespace

std::vector<CTextPiece> CutAtFormulaTables(std::string_view text, std::size_t nMaxPieces) {
    const std::vector<CTextPiece> whole = {{text, 0}};
    // Fewer than two pieces must end here: nMaxPieces - 1 is a divisor below.
    if (nMaxPieces < 2 || text.size() < kSmallestCutText ||
        text.find("\"\"\"") != std::string_view::npos ||
        text.find("'''") != std::string_view::npos) {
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
    // With 4 pieces and 3,000,000 bytes from the first header on, the step is 1,000,000.
    const std::size_t nStep = std::max<std::size_t>((text.size() - nFirst) / nFormulaPieces, 1);
    for (std::size_t i = 1; i < nFormulaPieces; ++i) {
        // A formula longer than a step can carry the last start past this target; searching after
        // that start keeps the starts rising.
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
        nLines += static_cast<std::uint32_t>(std::count(piece.begin(), piece.end(), '\n'));
    }
    return pieces;
}
