// The lines of the values table (serivox-gen --values), made by the run's
// workers beside the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lines of n X, the first nFirstX and each the one before plus nStep: X
// and the value of every formula (values[k][i]: formula k at lane i), as the
// shortest texts that read back as the same number (std::to_chars),
// separated by tabs, each line ending in a line feed. Appends them to out and
// where each ends to ends.
void AppendValueRows(std::int32_t nFirstX, std::int64_t nStep, const double* const* values,
                     std::size_t nFormulas, std::size_t n, std::string& out,
                     std::vector<std::size_t>& ends);

// About how many bytes a line of the values table of nFormulas takes.
std::size_t EstimateValueRowBytes(std::size_t nFormulas);
