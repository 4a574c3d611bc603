// The run's line made to fit a width: the path gives way first (its folder,
// then the middle of its name), else two lines; the counts and the warning
// are never cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generate/run_line.h"
#include "generate/run_summary.h"
#include "model/project.h"
#include "model/project_settings.h"

namespace {

// Characters as the unit of width: UTF-8 sequences count one each.
double Characters(std::string_view text) {
    double n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

TEST(RunLine, ThePathGivesWayFirstThenTheLineBreaksInTwo) {
    const CRunLineParts sine{"Wrote 256 values (256 bytes) to ", "/home/me/tables/sine.raw",
                             "; 88 do not fit a byte (first at X = 0)"};
    const CRunLineParts longName{"Wrote 256 values to ", "/data/a_very_long_table_name_2024.raw",
                                 ""};
    const CRunLineParts frames{"Wrote 11 frames, frame00000.pov to frame00010.pov, in ",
                               "/home/me/anim", ""};
    struct CCase {
        const char* pszName;
        const CRunLineParts& parts;
        double nWidth;
        std::vector<std::string> expected;
    };
    const CCase cases[] = {
        {"fits whole",
         sine,
         200,
         {"Wrote 256 values (256 bytes) to /home/me/tables/sine.raw; 88 do not fit a byte (first "
          "at X = 0)"}},
        // 95 characters whole; the folder gives way at its separators.
        {"folder cut at a separator",
         sine,
         88,
         {"Wrote 256 values (256 bytes) to /home/\xE2\x80\xA6/sine.raw; 88 do not fit a byte "
          "(first at X = 0)"}},
        {"folder cut to its root",
         sine,
         85,
         {"Wrote 256 values (256 bytes) to /\xE2\x80\xA6/sine.raw; 88 do not fit a byte (first "
          "at X = 0)"}},
        {"folder an ellipsis alone",
         sine,
         81,
         {"Wrote 256 values (256 bytes) to \xE2\x80\xA6/sine.raw; 88 do not fit a byte (first at "
          "X = 0)"}},
        // A short name is not cut beside the warning: two lines, the path
        // whole again.
        {"two lines",
         sine,
         80,
         {"Wrote 256 values (256 bytes) to /home/me/tables/sine.raw",
          "88 do not fit a byte (first at X = 0)"}},
        {"two lines, folder cut",
         sine,
         45,
         {"Wrote 256 values (256 bytes) to /\xE2\x80\xA6/sine.raw",
          "88 do not fit a byte (first at X = 0)"}},
        // Narrower than the counts: nothing of them is cut, and the name
        // keeps its extension.
        {"counts stay whole",
         sine,
         20,
         {"Wrote 256 values (256 bytes) to \xE2\x80\xA6/s\xE2\x80\xA6.raw",
          "88 do not fit a byte (first at X = 0)"}},
        // Its start and its end with the extension, 21 characters of 31.
        {"name cut in its middle",
         longName,
         44,
         {"Wrote 256 values to \xE2\x80\xA6/a_very_long\xE2\x80\xA6"
          "e_2024.raw"}},
        {"frames' folder",
         frames,
         66,
         {"Wrote 11 frames, frame00000.pov to frame00010.pov, in /home/\xE2\x80\xA6/anim"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(FitRunLine(c.parts, c.nWidth, Characters), c.expected);
    }
}

TEST(RunLine, ALineWithoutAPathKeepsItsTextAndBreaksAtItsWarning) {
    const CRunLineParts parts{"Wrote nothing: no output format is chosen", "", ""};
    EXPECT_EQ(FitRunLine(parts, 10, Characters),
              std::vector<std::string>{"Wrote nothing: no output format is chosen"});
    const CRunLineParts warned{"Wrote 3 values", "", "; 1 does not fit a byte"};
    EXPECT_EQ(FitRunLine(warned, 20, Characters),
              (std::vector<std::string>{"Wrote 3 values", "1 does not fit a byte"}));
}

// The summary's parts join to the summary itself, the path in the middle.
TEST(RunLine, TheSummaryComesInItsParts) {
    CProject project;
    CProjectSettings settings;
    settings.m_nFormat = 0;
    settings.m_strOutputFile = "/tmp/tables/sine.raw";
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "4";
    settings.m_strRangeStep = "1";
    const CRunLineParts parts = FormatRunSummaryParts(project, settings, 4);
    EXPECT_EQ(parts.strBefore, "Wrote 4 values (4 bytes) to ");
    EXPECT_EQ(parts.strPath, "/tmp/tables/sine.raw");
    EXPECT_EQ(parts.strAfter, "");
    EXPECT_EQ(parts.Joined(), FormatRunSummary(project, settings, 4));
}

}  // namespace
