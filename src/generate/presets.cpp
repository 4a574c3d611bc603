#include "generate/presets.h"

#include <cstdlib>

#include "format/x_range.h"
#include "model/data_sizes.h"
#include "model/text.h"

namespace {

// A number as the language writes it: the integers and halves that the
// presets use, never in exponent notation.
std::string Number(double value) {
    const auto nWhole = static_cast<std::int64_t>(value);
    if (static_cast<double>(nWhole) == value) {
        return std::to_string(nWhole);
    }
    return FormatFixed(value, 1);
}

std::string Call(const std::string& strName, const std::string& a, const std::string& b) {
    return strName + "(" + a + ", " + b + ")";
}

std::string Caption(const std::string& strName, std::int64_t nMin, std::int64_t nMax) {
    return strName + " (" + std::to_string(nMin) + " to " + std::to_string(nMax) + ")";
}

// The parts of the range and the size that the texts are made of.
struct CShape {
    std::string x;        // X measured from the range's start
    std::string angle;    // one period over the range, in radians
    std::string quarter;  // a quarter period over the range
    std::int64_t nSpan;   // end minus start: one period
    std::int64_t nWidth;  // last X minus start; 0 for a range of one X
    double dSigned;       // the largest signed value of the size
    double dUnsigned;     // the largest unsigned value
};

// x * 2 pi / nPeriods, written as short as the numbers allow.
std::string Angle(const std::string& x, std::int64_t nPeriod) {
    if (nPeriod % 2 == 0) {
        return Call("*", x, Call("/", "%pi", Number(static_cast<double>(nPeriod / 2))));
    }
    return Call("*", x, Call("/", Call("*", "2", "%pi"), Number(static_cast<double>(nPeriod))));
}

void AddPeriodic(const CShape& s, std::vector<CPreset>& presets) {
    const auto nA = static_cast<std::int64_t>(s.dSigned);
    const auto nM = static_cast<std::int64_t>(s.dUnsigned);
    const std::string half = Number(s.dUnsigned / 2);
    const std::string amplitude = Number(s.dSigned);
    for (const char* pszWave : {"sin", "cos"}) {
        const std::string wave = std::string(pszWave) + "(" + s.angle + ")";
        const std::string strName = pszWave[0] == 's' ? "Sine" : "Cosine";
        presets.push_back({Caption(strName + ", one period, signed", -nA, nA),
                           Call("*", amplitude, wave), -nA, nA, std::nullopt});
        presets.push_back(
            {Caption(strName + ", one period, with an offset for unsigned use", 0, nM),
             Call("+", half, Call("*", half, wave)), 0, nM, std::nullopt});
    }
    presets.push_back({Caption("Quarter-wave sine", 0, nA),
                       Call("*", amplitude, "sin(" + s.quarter + ")"), 0, nA, std::nullopt});
    // From -A at the start up to A halfway and back: A - 4A |x - span/2| / |span|,
    // the absolute value as the root of the square.
    const std::string distance =
        "sqrt(" + Call("^", Call("-", s.x, Number(static_cast<double>(s.nSpan) / 2)), "2") + ")";
    presets.push_back({Caption("Triangle", -nA, nA),
                       Call("-", amplitude,
                            Call("/", Call("*", Number(4 * s.dSigned), distance),
                                 Number(static_cast<double>(std::llabs(s.nSpan))))),
                       -nA, nA, std::nullopt});
}

// From 0 at the first X to the unsigned maximum at the last, with t going
// from 0 to 1.
void AddRising(const CShape& s, std::vector<CPreset>& presets) {
    const auto nM = static_cast<std::int64_t>(s.dUnsigned);
    const std::string top = Number(s.dUnsigned);
    const std::string width = Number(static_cast<double>(s.nWidth));
    const std::string t = Call("/", s.x, width);
    presets.push_back({Caption("Linear ramp", 0, nM), Call("/", Call("*", s.x, top), width), 0, nM,
                       std::nullopt});
    presets.push_back(
        {Caption("Smoothstep", 0, nM),
         "*(" + top + ", " + t + ", " + t + ", " + Call("-", "3", Call("*", "2", t)) + ")", 0, nM,
         std::nullopt});
    presets.push_back(
        {Caption("Ease in and out", 0, nM),
         Call("*", Number(s.dUnsigned / 2), Call("-", "1", "cos(" + Call("*", "%pi", t) + ")")), 0,
         nM, std::nullopt});
    presets.push_back({Caption("Squares, gamma 2", 0, nM), Call("*", top, Call("^", t, "2")), 0, nM,
                       std::nullopt});
    presets.push_back({Caption("Square roots, gamma 0.5", 0, nM), Call("*", top, "sqrt(" + t + ")"),
                       0, nM, std::nullopt});
}

}  // namespace

std::vector<CPreset> MakePresets(int nDataSize, const CProjectSettings& settings) {
    const int nBits = 8 * DataSizeBytes(nDataSize);
    const CXRange range = CXRange::Of(settings);
    const std::uint64_t nCount = range.Count();
    if (nBits == 0 || nCount == 0) {
        return {};
    }
    CShape shape;
    shape.x = range.nStart == 0 ? "%x" : Call("-", "%x", Number(static_cast<double>(range.nStart)));
    shape.nSpan = range.nEnd - range.nStart;
    shape.nWidth = range.nStep * static_cast<std::int64_t>(nCount - 1);
    shape.angle = Angle(shape.x, shape.nSpan);
    shape.quarter =
        Call("*", shape.x, Call("/", "%pi", Number(2 * static_cast<double>(shape.nSpan))));
    shape.dSigned = static_cast<double>((std::int64_t{1} << (nBits - 1)) - 1);
    shape.dUnsigned = static_cast<double>((std::int64_t{1} << nBits) - 1);

    std::vector<CPreset> presets;
    AddPeriodic(shape, presets);
    if (shape.nWidth != 0) {
        AddRising(shape, presets);
    }
    // The signedness each one assumes.
    for (CPreset& preset : presets) {
        if (preset.nMin < 0) {
            preset.bSigned = true;
        } else if (static_cast<double>(preset.nMax) > shape.dSigned) {
            preset.bSigned = false;
        }
    }
    return presets;
}
