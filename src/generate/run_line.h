// The line a run leaves in the window, made to fit a width without cutting
// what matters: the counts and the warning stay whole, and the path gives
// way first, its folder before its name, the middle of the name keeping its
// start and its extension. When even that is too wide, the line becomes two
// lines: the counts with the path, then the warning.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A line in three parts: the text before the path, the path (a file or a
// folder; empty for a line that names none), and the text after it, which
// begins with "; " when it is a warning of its own.
struct CRunLineParts {
    std::string strBefore;
    std::string strPath;
    std::string strAfter;

    std::string Joined() const { return strBefore + strPath + strAfter; }
};

// How wide a text is drawn, in any unit (pixels, characters).
using FTextWidth = std::function<double(std::string_view)>;

// The line shortened as above to fit nWidth as widthOf measures it: one
// line, or two. A part that holds no path is never cut, so a line may stay
// wider than nWidth when its counts or its warning alone are.
std::vector<std::string> FitRunLine(const CRunLineParts& parts, double nWidth,
                                    const FTextWidth& widthOf);

// The path made shorter for its place: the folder cut to its beginning and
// an ellipsis ("/home/…/sine.raw", "…/sine.raw"), then the name cut in its
// middle ("…/long…name.raw"), down to nShortestName of its characters (at
// least its extension and one character before it). The longest such form for which fits holds, or
// the shortest one when none does.
std::string ShortenPath(std::string_view path, const std::function<bool(std::string_view)>& fits,
                        std::size_t nShortestName = 2);
