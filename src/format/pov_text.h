// The text of POV-Ray frames: the name of each frame file, its label, the
// banner that opens it and the trailer that closes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Written after the last formula of every X of a frame file. The name is a
// string: POV-Ray takes no bare file name after #include.
inline constexpr std::string_view kFrameTrailer = "\n\n#include \"main.pov\"\n";

// The two parts of every frame file's name around its number: "frames" and
// ".pov" for frames.pov. A text not ending in .inc, .dat or .pov (any case)
// keeps all of itself before the number and gets ".pov" after it.
struct CFrameNameParts {
    std::string strPrefix;
    std::string strSuffix;
};
CFrameNameParts SplitFrameFileName(std::string_view outputFileText);

// The frame file of X for the output file text: frames.pov gives
// frames00012.pov at X 12, the number being X as an unsigned 32-bit number
// of at least five digits.
std::string BuildFrameFileName(std::string_view outputFileText, std::int32_t x);
// "   (frame 12)".
std::string BuildFrameLabel(std::int32_t x);
// The five lines that open a frame file.
std::string BuildFrameBanner(std::string_view frameFileName, std::string_view frameLabel);

// Whether digits is how a frame file's name writes some unsigned 32-bit
// number (five digits with leading zeros, or more without any); that number
// into nValue.
bool ParseFrameNumber(std::string_view digits, std::uint32_t& nValue);
