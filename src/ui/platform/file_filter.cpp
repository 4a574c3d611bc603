/*
 * Turns a filter text, where descriptions and pattern lists alternate between bars, into
 * CFileFilter entries; semicolons part the patterns within a list.
 */
#include <string_view>

#include "ui/platform/file_dialogs.h"

std::vector<CFileFilter> ParseFileFilter(const std::string& strFilter) {
    std::vector<std::string> pieces;
    std::string::size_type nStart = 0;
    // A bar at the end adds no piece, because nStart then equals the size and the loop stops.
    while (nStart < strFilter.size()) {
        const std::string::size_type nBar = strFilter.find('|', nStart);
        if (nBar == std::string::npos) {
            pieces.push_back(strFilter.substr(nStart));
            break;
        }
        // An empty piece between two bars is kept, or the pairing of descriptions and patterns
        // would shift.
        pieces.push_back(strFilter.substr(nStart, nBar - nStart));
        nStart = nBar + 1;
    }
    std::vector<CFileFilter> filters;
    // A last description without a pattern list is dropped: "A|*.a|B" gives three pieces but one
    // filter.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        CFileFilter filter;
        filter.strDescription = pieces[i];
        std::string_view patterns = pieces[i + 1];
        while (!patterns.empty()) {
            const std::string_view::size_type nSemi = patterns.find(';');
            std::string pattern(patterns.substr(0, nSemi));
            // Taken as a wildcard, "*.*" would leave out names that have no dot.
            if (pattern == "*.*") {
                pattern = "*";
            }
            if (!pattern.empty()) {
                filter.patterns.push_back(pattern);
            }
            patterns =
                nSemi == std::string_view::npos ? std::string_view() : patterns.substr(nSemi + 1);
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}
