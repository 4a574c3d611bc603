// The integer settings of the formulae (signed, bits, overflow, rounding),
// kept in a block after the last text of a version-1.10 project file, where
// the earlier reader of that version stops reading. It is written only when
// some formula has settings other than the defaults, so that a project that
// uses none of them is the very file that version writes.
//
//   marker    8 bytes   89 53 56 58 49 4E 54 0A ("\x89SVXINT\n"): the high
//                       byte and the line feed are never the start of a text
//   version   uint32    1
//   length    uint32    the bytes that follow: 4 + 4 N
//   count     uint32    N, the number of formulae of the file
//   N times   4 bytes   per formula in list order: signed (1) or unsigned
//                       (0); bits (0 for all of them, or 1 to 32); the
//                       overflow code (0 wrap, 1 saturate); the rounding
//                       code (0 toward zero, 1 nearest, 2 down)
//
// A reader keeps the settings only when every part is there and every value
// is one of these; otherwise every formula keeps the defaults and the load
// goes on with a notice. Bytes after the last text that do not start with the
// marker are not looked at, as before.
#pragma once

#include <optional>
#include <string>

#include "archive/archive.h"
#include "model/notice.h"
#include "model/project.h"

// Writes the block when some formula of project has settings other than the
// defaults; nothing otherwise.
void WriteIntegerBlock(CArchive& ar, const CProject& project);

// Reads the block, if the file has one, after the last text, and puts its
// settings into the formulae of project (as many as the file holds). A block
// that cannot be read changes nothing and gives the notice to show, which
// names the file as strPath.
std::optional<CNotice> ReadIntegerBlock(CArchive& ar, CProject& project,
                                        const std::string& strPath);

// The caption of that notice.
inline constexpr const char* kIntegerSettingsCaption = "Integer Settings...";
