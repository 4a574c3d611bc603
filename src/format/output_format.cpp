/*
 * Cuts a chunk's joined bytes and names back into pieces by running end offsets, each piece
 * starting where the one before ends.
 */
#include "format/output_format.h"

void CEncodedX::Clear() {
    bytes.clear();
    ends.clear();
    names.clear();
    nameEnds.clear();
}

std::string_view CEncodedX::BytesOf(std::size_t nBegin, std::size_t nEnd) const {
    if (ends.empty()) {
        return bytes;
    }
    // With ends {3, 7}, nBegin 1 and nEnd 2 give bytes 3 to 6.
    const std::size_t nFrom = nBegin == 0 ? 0 : ends[nBegin - 1];
    // An empty range at 0 would otherwise index ends with a wrapped nEnd - 1.
    const std::size_t nTo = nEnd == nBegin ? nFrom : ends[nEnd - 1];
    return std::string_view(bytes).substr(nFrom, nTo - nFrom);
}

std::string_view CEncodedX::NameOf(std::size_t i) const {
    const std::size_t nFrom = i == 0 ? 0 : nameEnds[i - 1];
    return std::string_view(names).substr(nFrom, nameEnds[i] - nFrom);
}
