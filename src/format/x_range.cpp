#include "format/x_range.h"

#include "model/text.h"

CXRange CXRange::Of(const CProjectSettings& settings) {
    return {ConvertRangeText(settings.m_strRangeStart), ConvertRangeText(settings.m_strRangeEnd),
            ConvertRangeText(settings.m_strRangeStep)};
}

std::uint64_t CXRange::Count() const {
    if (nStep > 0 && nStart < nEnd) {
        // Rounds up, since the end is excluded: 0 to 10 by 3 gives 12 / 3 = 4 X (0, 3, 6, 9).
        return static_cast<std::uint64_t>((nEnd - nStart + nStep - 1) / nStep);
    }
    if (nStep < 0 && nStart > nEnd) {
        return static_cast<std::uint64_t>((nStart - nEnd - nStep - 1) / -nStep);
    }
    return 0;
}

std::uint64_t CountRangeX(const CProjectSettings& settings) {
    return CXRange::Of(settings).Count();
}

std::string DescribeRangeError(const CXRange& range) {
    std::string strError;
    if (range.nStep == 0) {
        strError = "Check the X range, you cannot have a step size of zero!";
    }
    if (range.nStart == range.nEnd) {
        strError = "Check the X range, the range start and end positions cannot be the same!";
    }
    if (range.nStart < range.nEnd && range.nStep < 0) {
        strError = "The step is negative for an increasing X range!";
    }
    if (range.nStart > range.nEnd && range.nStep > 0) {
        strError = "The step is positive for a decreasing X range!";
    }
    return strError;
}
