// Projects as text: a TOML file (NAME.serivox.toml) that holds everything a
// binary project file holds, so that a project can be written by hand,
// reviewed and diffed. The binary file and the text convert into each other
// without losing a byte.
//
//   format = "raw"                             raw, asm, asm-lf, pov, none, or a code
//   output = "sine.raw"
//   overwrite = true
//   range = { from = 0, to = 256, step = 1 }   integers, or the texts as typed
//
//   [[formula]]                                one table per formula, in list order
//   name = "Sine"
//   expression = "*(127, sin(*(%x, /(%pi, 128))))"   or input = "FILE", one of the two
//   size = "byte"                              byte, word, dword, or a code
//   order = "big-endian"                       big-endian, little-endian, or a code
//   included = true
//   comment = ""
//   pov = "#declare %NAME=%VALUE"
//   id = 3                                     only where it is not the position (1, 2, ...)
//
// Keys left out take the values of a new project and of a new formula. A
// text holding bytes that are not UTF-8 is written { bytes = "..." }, each
// character (U+0000 to U+00FF) standing for one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/project.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"

// The largest text project that is read: anything larger is refused before
// it is parsed.
inline constexpr std::size_t kMaxProjectTextBytes = std::size_t{64} << 20;

// Reads a whole text project. Damaged results carry "PATH:LINE:COLUMN:
// message" in their error notice; strPath names the text in messages only.
CLoadResult LoadProjectText(std::string_view text, const std::string& strPath);
// The refusal of a text project of nBytes, more than kMaxProjectTextBytes.
CLoadResult RefuseLargeProjectText(std::uint64_t nBytes, const std::string& strPath);

enum class ETextStyle {
    Plain,      // what Save writes: the values, nothing else
    Commented,  // a starting point: every key with a note on what it takes
};

// The text of a project. Loading it gives the same project and settings.
std::string StoreProjectText(const CProject& project, const CProjectSettings& settings,
                             ETextStyle style = ETextStyle::Plain);
