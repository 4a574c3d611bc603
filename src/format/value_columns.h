// The values of every formula at every X of a run, kept whole: for the
// formats that write a formula's values together (the C header, VHDL and
// Rust arrays), for the preview and for its exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CValueSeries {
    std::int32_t nStart = 0;
    std::int32_t nStep = 1;
    // One column per formula, in list order, with one value per X that was
    // computed without an error: entry i belongs to XAt(i).
    std::vector<std::vector<double>> columns;

    std::size_t GetCount() const { return columns.empty() ? 0 : columns.front().size(); }
    std::int32_t XAt(std::size_t i) const {
        return static_cast<std::int32_t>(nStart + static_cast<std::int64_t>(i) *
                                                      static_cast<std::int64_t>(nStep));
    }
};
