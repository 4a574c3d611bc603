// A large text project is parsed in pieces on several threads. A piece
// starts at a line that is exactly [[formula]], the header of a formula
// table, so that each piece is a document of its own holding whole formula
// tables; the first piece holds what comes before the first formula.
//
// Such a line is a header wherever it stands, except inside a multi-line
// string: a text holding """ or ''' anywhere is never cut. The reader checks
// what the pieces cannot tell alone (a key given in two pieces) and parses
// the whole text as one where they disagree or one fails, so that the result
// and the fault reported are always those of the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct CTextPiece {
    std::string_view text;
    std::uint32_t nLineOffset = 0;  // the lines of the text before the piece
};

// Texts shorter than this are parsed as one piece: threads would cost more.
inline constexpr std::size_t kSmallestCutText = std::size_t{1} << 20;

// The text in at most nMaxPieces pieces (one when it is small, holds a
// multi-line string or has no formula header to cut at), in text order,
// which together are the whole text.
std::vector<CTextPiece> CutAtFormulaTables(std::string_view text, std::size_t nMaxPieces);
