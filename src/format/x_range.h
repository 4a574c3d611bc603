// The X of a run: from the start while short of the end, never reaching it,
// by the step; every X of a run is therefore a signed 32-bit number. Run
// index k is the k-th X, counting from 0 at the start.
#pragma once

#include <cstdint>
#include <string>

#include "model/project_settings.h"

struct CXRange {
    std::int64_t nStart = 0;
    std::int64_t nEnd = 0;
    std::int64_t nStep = 1;

    // The range texts of the settings, converted as the run converts them.
    static CXRange Of(const CProjectSettings& settings);

    // The number of X; 0 for a range that the run refuses (a zero step, or
    // one that leads away from the end).
    std::uint64_t Count() const;
    std::int32_t XAt(std::uint64_t k) const {
        return static_cast<std::int32_t>(nStart + static_cast<std::int64_t>(k) * nStep);
    }
};

// The number of X that a run of these settings goes over; 0 for a range that
// the run refuses.
std::uint64_t CountRangeX(const CProjectSettings& settings);

// Why a run refuses the range, in the words of its "Range Error..." box; empty
// for a range it takes. Of several reasons the last of these is given: a
// zero step, a start equal to the end, a negative step for a rising range, a
// positive one for a falling range. A range field can show it as it is typed.
std::string DescribeRangeError(const CXRange& range);
