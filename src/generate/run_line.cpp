#include "generate/run_line.h"

#include <algorithm>
#include <cstddef>

#include "archive/path_parts.h"

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// Below this many characters of its name a path on the line with the
// warning says too little: two lines say more.
constexpr std::size_t kShortestNameInOneLine = 12;

// Where UTF-8 characters start in text, and its end: the places a cut may
// fall.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    starts.push_back(text.size());
    return starts;
}

// How many characters the extension of name has, its '.' included: 0 for
// a name without one, or one that only begins with a '.'.
std::size_t ExtensionCharacters(std::string_view name) {
    const std::size_t nDot = name.rfind('.');
    if (nDot == std::string_view::npos || nDot == 0) {
        return 0;
    }
    return CharacterStarts(name.substr(nDot)).size() - 1;
}

// The name cut to nKeep of its characters in its middle: its start, an
// ellipsis, and its end with the whole extension.
std::string CutNameMiddle(std::string_view name, std::size_t nKeep) {
    const std::vector<std::size_t> starts = CharacterStarts(name);
    const std::size_t nCharacters = starts.size() - 1;
    if (nKeep >= nCharacters) {
        return std::string(name);
    }
    const std::size_t nTail = std::min(nKeep - 1, std::max(nKeep / 2, ExtensionCharacters(name)));
    const std::size_t nHead = nKeep - nTail;
    return std::string(name.substr(0, starts[nHead])) + std::string(kEllipsis) +
           std::string(name.substr(starts[nCharacters - nTail]));
}

}  // namespace

std::string ShortenPath(std::string_view path, const std::function<bool(std::string_view)>& fits,
                        std::size_t nShortestName) {
    if (fits(path)) {
        return std::string(path);
    }
    // A folder ends with its separator; the name is what follows.
    std::string_view folder = path;
    std::string_view name;
    if (const std::string strFolder = FolderPrefixOf(path); !strFolder.empty()) {
        folder = path.substr(0, strFolder.size());
        name = path.substr(strFolder.size());
    }
    if (name.empty()) {
        // A folder's path alone, such as that of a series of frames: its
        // last part is the name.
        std::string_view trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/') {
            trimmed.remove_suffix(1);
        }
        const std::size_t nSlash = trimmed.rfind('/');
        if (nSlash == std::string_view::npos || nSlash + 1 >= trimmed.size()) {
            folder = {};
            name = path;
        } else {
            folder = path.substr(0, nSlash + 1);
            name = path.substr(nSlash + 1);
        }
    }
    // The folder's beginning up to one of its separators, longest first,
    // then an ellipsis alone: "/home/me/…/sine.raw", "/…/sine.raw",
    // "…/sine.raw".
    std::string best;
    if (!folder.empty()) {
        for (std::size_t nKeep = folder.size() - 1; nKeep-- > 0;) {
            if (folder[nKeep] != '/') {
                continue;
            }
            std::string candidate = std::string(folder.substr(0, nKeep + 1)) +
                                    std::string(kEllipsis) + "/" + std::string(name);
            if (fits(candidate)) {
                return candidate;
            }
        }
        best = std::string(kEllipsis) + "/" + std::string(name);
        if (fits(best)) {
            return best;
        }
    }
    // Then the middle of the name, after an ellipsis for the folder.
    const std::string strPrefix = folder.empty() ? "" : std::string(kEllipsis) + "/";
    const std::size_t nCharacters = CharacterStarts(name).size() - 1;
    // At least one character before the ellipsis and the whole extension.
    const std::size_t nShortest =
        std::max({nShortestName, std::size_t{2}, ExtensionCharacters(name) + 1});
    for (std::size_t nKeep = nCharacters; nKeep-- > nShortest;) {
        std::string candidate = strPrefix + CutNameMiddle(name, nKeep);
        if (fits(candidate)) {
            return candidate;
        }
        best = std::move(candidate);
    }
    return best.empty() ? std::string(path) : best;
}

std::vector<std::string> FitRunLine(const CRunLineParts& parts, double nWidth,
                                    const FTextWidth& widthOf) {
    const std::string strWhole = parts.Joined();
    if (widthOf(strWhole) <= nWidth) {
        return {strWhole};
    }
    // One line, the path shortened while its name still reads as one.
    if (!parts.strPath.empty()) {
        const std::string strPath = ShortenPath(
            parts.strPath,
            [&](std::string_view path) {
                return widthOf(parts.strBefore + std::string(path) + parts.strAfter) <= nWidth;
            },
            kShortestNameInOneLine);
        const std::string strLine = parts.strBefore + strPath + parts.strAfter;
        if (widthOf(strLine) <= nWidth) {
            return {strLine};
        }
    }
    // Two lines: the counts and the path, then the warning.
    std::string strSecond = parts.strAfter;
    if (strSecond.starts_with("; ")) {
        strSecond.erase(0, 2);
    } else if (strSecond.starts_with(";")) {
        strSecond.erase(0, 1);
    }
    std::string strFirst = parts.strBefore;
    if (!parts.strPath.empty()) {
        strFirst += ShortenPath(parts.strPath, [&](std::string_view path) {
            return widthOf(parts.strBefore + std::string(path)) <= nWidth;
        });
    }
    if (strSecond.empty()) {
        return {strFirst};
    }
    return {strFirst, strSecond};
}
