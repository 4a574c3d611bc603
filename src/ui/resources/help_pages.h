// The pages of the help dialog: their tab captions and fixed texts. Page
// indices are how the rest of the window names a page.
#pragma once

#include <string_view>

enum : int {
    kHelpPageFormulae = 0,
    kHelpPageFiles = 1,
    kHelpPageRanges = 2,
    kHelpPageVariables = 3,
    kHelpPageFunctions = 4,
    kHelpPageOutputFormat = 5,
    // The pages on the helps of the window, before About, which stays last.
    kHelpPageEditing = 6,
    kHelpPagePreviewAndFiles = 7,
    kHelpPageAbout = 8,
    kHelpPageCount = 9,
};

// The tab caption of a page; empty outside the pages.
std::string_view GetHelpPageCaption(int nPage);
// The text of a page; empty outside the pages. Tabs in the texts line up at the
// static text's tab stops.
std::string_view GetHelpPageText(int nPage);

// The line of the Functions page that describes the function name (in any
// letter case), without its line break: "sin\t\tSine, in radians, ...".
// Empty for a name the page does not describe.
std::string_view GetFunctionHelpLine(std::string_view name);
