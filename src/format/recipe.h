// The recipe that opens every text export: how the file was made, in the
// format's own comment syntax, so that whoever finds the file can tell where
// its table came from and make it again. For sine.mem made from sine.svx:
//
//     // sine.mem: made by Serivox v1.1 from sine.svx
//     // Wave = *(127, sin(*(%x, /(%pi, 128)))): byte, signed, big-endian
//     // X from 0 up to, not including, 256, in steps of 1: 256 X
//     // Values are truncated toward zero; beyond their size they wrap (the
//     // low bits are written).            (one line in the file)
//     // Made again by: serivox-gen -f mem -o 'sine.mem' -r 0:256:1 --overwrite 'sine.svx'
#pragma once

#include <string>
#include <string_view>

#include "format/output_format.h"

// Text that can stand in a comment: control characters (a line break would
// end a line comment) and bytes beyond ASCII become '?', and each of the two
// given two-character sequences (a block comment's opener and closer) is
// split by a space, so that the comment neither ends early nor nests.
std::string CommentSafe(std::string_view text, std::string_view opener = {},
                        std::string_view closer = {});

// text in single quotes for a POSIX shell, each quote in it written '\''.
std::string ShellQuote(std::string_view text);

// What a rule holds beyond its size and signedness, for the lines that name
// a formula's type: ", 12 bits" for a width narrower than the size, then,
// with bOverflowAndRounding, ", saturated" and ", rounded to nearest" or
// ", rounded down" where they are not the defaults; empty for the defaults.
std::string DescribeRuleExtras(const CIntegerRule& rule, bool bOverflowAndRounding = true);

// The recipe's lines, each starting with marker and a space and ending with
// a line feed; formatName is the format's name after -f.
std::string BuildRecipe(const CFormatSetup& setup, std::string_view formatName,
                        std::string_view marker);
