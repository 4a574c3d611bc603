// The output formats, described once: one row per format, in the order
// serivox-gen, the preview's export list and the manual page show them. The
// first four are the project's own formats, at their positions in the
// window's format list (the index a project file stores, which never
// changes); the others are exports, which no project file stores.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/output_format.h"

struct CFormatRow {
    // Whose formulae a format takes.
    enum class ESizes {
        Any,     // every size; a code that names no size writes nothing
        Named,   // each formula a size that a code names
        Shared,  // one named size for every included formula: each value is one word
    };

    std::string_view name;     // after serivox-gen -f
    int nListIndex;            // position in the window's format list; -1 for an export
    std::string_view caption;  // in the format list and the export list
    std::string_view extension;
    bool bFrames;  // one file per X, named from the output file text
    ESizes sizes;
    bool bValues;               // writes the values as numbers: --unsigned and --saturate apply
    bool bAddress;              // takes --address
    bool bByteOrder;            // writes the formulae's bytes in their byte order
    bool bPovString;            // writes the formulae's POV-Ray lines
    std::string_view consumer;  // what loads it
    std::unique_ptr<IOutputFormat> (*pMake)(const CFormatSetup& setup);
    // What the window's help page says the format writes; empty for an
    // export, which the page does not list.
    std::string_view description;

    // What the format writes and which of a formula's settings apply: asked
    // of the row, never read from its flags at the caller.
    bool WritesFrames() const { return bFrames; }
    bool WritesOneFile() const { return !bFrames; }
    bool UsesByteOrder() const { return bByteOrder; }
    bool UsesPovString() const { return bPovString; }
};

std::span<const CFormatRow> OutputFormats();
// The row of a name after -f; null for a name that is none.
const CFormatRow* FindFormat(std::string_view name);
// The row of a position in the format list; null for -1 (nothing selected)
// and for every position that holds no format (a damaged project file).
const CFormatRow* FindFormatOfIndex(int nIndex);

// The output file text for the window's format nIndex: an extension of one
// of the window's formats, in any letter case, is cut off, then the format's
// own is appended (none for an index without a format).
std::string WithListedFormatExtension(std::string strText, int nIndex);
// The filter text of the window's dialog that chooses the output file, and
// the filter it preselects for format nIndex.
std::string_view OutputFileDialogFilter();
int OutputFileDialogFilterIndex(int nIndex);

// The formats whose one file can be written from values computed already
// (the preview's export list): every one but the frames, in table order.
std::vector<const CFormatRow*> ExportFormats();

// The format object for one run or export.
std::unique_ptr<IOutputFormat> MakeOutputFormat(const CFormatRow& row, const CFormatSetup& setup);
// The format object of the settings' format index; for an index without a
// format, one that writes nothing.
std::unique_ptr<IOutputFormat> MakeListedFormat(const CFormatSetup& setup);
