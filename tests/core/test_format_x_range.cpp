// Why a run refuses a range, as a range field shows it while it is typed:
// the words of the run's own box, and nothing for a range the run takes.
#include <gtest/gtest.h>

#include <string>

#include "format/x_range.h"
#include "model/project_settings.h"

namespace {

TEST(XRange, TheRangeErrorIsTheRunsOwnMessage) {
    const std::string kZeroStep = "Check the X range, you cannot have a step size of zero!";
    const std::string kSame =
        "Check the X range, the range start and end positions cannot be the same!";
    struct CCase {
        const char* pszStart;
        const char* pszEnd;
        const char* pszStep;
        std::string strError;
    };
    const CCase cases[] = {
        {"0", "256", "1", ""},
        {"10", "0", "-3", ""},
        {"0", "10", "0", kZeroStep},
        // Start and end alike make no X; that is said over the zero step.
        {"5", "5", "0", kSame},
        {"5", "5", "1", kSame},
        {"0", "10", "-1", "The step is negative for an increasing X range!"},
        {"10", "0", "2", "The step is positive for a decreasing X range!"},
        // Read as the run reads them: a text without digits is 0.
        {"", "abc", "1", kSame},
        {" 3x", "7", "+2", ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszStart) + " " + c.pszEnd + " " + c.pszStep);
        CProjectSettings settings;
        settings.m_strRangeStart = c.pszStart;
        settings.m_strRangeEnd = c.pszEnd;
        settings.m_strRangeStep = c.pszStep;
        EXPECT_EQ(DescribeRangeError(CXRange::Of(settings)), c.strError);
    }
}

}  // namespace
