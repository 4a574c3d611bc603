/*
 * Formats lanes of values as text lines straight into the caller's buffer, sized for the longest
 * possible lines and trimmed afterwards.
 */
#include "generate/value_rows.h"

#include <charconv>

void AppendValueRows(std::int32_t nFirstX, std::int64_t nStep, const double* const* values,
                     std::size_t nFormulas, std::size_t n, std::string& out,
                     std::vector<std::size_t>& ends) {
    // The most one line takes: 11 characters for X, 24 for a value (such as
    // -2.2250738585072014e-308) and its tab, and the line feed.
    const std::size_t nMaxLine = 11 + 25 * nFormulas + 1;
    const std::size_t nOld = out.size();
    out.resize(nOld + n * nMaxLine);
    char* const pBegin = out.data();
    char* const pEnd = pBegin + out.size();
    char* p = pBegin + nOld;
    for (std::size_t i = 0; i < n; ++i) {
        // The product is taken in 64 bits, so that a large step times the lane cannot overflow
        // before the start is added.
        const auto x = static_cast<std::int32_t>(nFirstX + static_cast<std::int64_t>(i) * nStep);
        p = std::to_chars(p, pEnd, x).ptr;
        for (std::size_t f = 0; f < nFormulas; ++f) {
            *p++ = '\t';
            p = std::to_chars(p, pEnd, values[f][i]).ptr;
        }
        *p++ = '\n';
        // Counted from the start of out, text already there included, and just past the line feed.
        ends.push_back(static_cast<std::size_t>(p - pBegin));
    }
    out.resize(static_cast<std::size_t>(p - pBegin));
}

std::size_t EstimateValueRowBytes(std::size_t nFormulas) {
    // A guess and no bound: one formula gives 27, where a line can take 37.
    return 8 + 19 * nFormulas;
}
