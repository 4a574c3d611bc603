// Common tables as formulae of the language, filled in for a data size and a
// range: the field's presets. Each gives its text and the values it keeps
// to, so that nothing it makes wraps in the data size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/project_settings.h"

struct CPreset {
    std::string strCaption;  // "Sine, one period, signed (-127 to 127)"
    std::string strText;     // the formula
    // Every value lies in [nMin, nMax] (as the file takes it, truncated
    // toward zero), and the preset reaches both ends where the range holds
    // an X at them.
    std::int64_t nMin = 0;
    std::int64_t nMax = 0;
    // The signedness the preset assumes, for the formula that takes it:
    // signed for one that goes below 0, unsigned for one that goes beyond
    // the signed limit; none for one that both hold (0 to the signed
    // limit).
    std::optional<bool> bSigned;
};

// The presets for a formula of data size nDataSize over the range of
// settings: the periodic ones take one period over the range's start up to
// its end; the others rise from 0 at the range's first X to the size's
// unsigned maximum at its last X, and need two X at least. None for a data
// size code that names no size, or a range that holds no X.
std::vector<CPreset> MakePresets(int nDataSize, const CProjectSettings& settings);
