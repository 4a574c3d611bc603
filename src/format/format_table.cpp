/*
 * Holds the constant table of output formats and answers questions about it by walking its rows. A
 * row is found either by its name or by its position in the window's list, and its function
 * pointer then makes the format object. Rows with list index -1 can be found by name but not by
 * position. The pointers and the span handed out refer to the table itself, which lasts as long as
 * the program, so callers neither free nor copy it.
 */
#include "format/format_table.h"

#include "format/formats.h"
#include "model/text.h"

namespace {

using ESizes = CFormatRow::ESizes;

// clang-format off
constexpr CFormatRow kFormats[] = {
    // name    list caption                   extension frames sizes       values address order  pov
    {"raw",    0, "Raw Datafile",              ".dat",   false, ESizes::Any,    false, false, true,  false,
     "programs that read the bytes themselves", &MakeRawFormat,
     "Just a raw datafile with bytes, words and/or double words. "
     "The 'Data type (order)' of a formula gives the order of the bytes of its words and double words: 'Big endian' puts the most significant byte first "
     "(01234567h is written as the bytes 01 23 45 67), 'Little endian' the least significant byte first (67 45 23 01)."},
    {"asm",    1, "Assembly Include",          ".inc",   false, ESizes::Any,    false, false, false, false,
     "x86 assemblers (NASM, MASM, TASM)", &MakeAsmFormat,
     "An x86 assembly style include file, containing defined data (with DB, DW and DD)."},
    {"asm-lf", 2, "Assembly Include (LF)",     ".inc",   false, ESizes::Any,    false, false, false, false,
     "x86 assemblers, an empty line after every X", &MakeAsmLfFormat,
     "An x86 assembly style include file as above, with an extra line-feed after every new X-value."},
    {"pov",    3, "Povray Frames",             ".pov",   true,  ESizes::Any,    false, false, false, true,
     "POV-Ray, one scene file per X", &MakePovFramesFormat,
     "A set of Povray 3.1 style files. "
     "This saves a separate povray file for each value of X (appending X on to each filename, e.g., when X is 4, 'frame0004.pov'). "
     "Each file end with '#include main.pov' so you can define you main scene data there. "
     "In each povray file are the output formulae's 'output strings' which can be set with the 'POV Str' button for each formula (it reads '#declare %NAME=%VALUE;' by default)."},
    {"c",     -1, "C Header",                  ".h",     false, ESizes::Named,  true,  false, false, false,
     "C and C++ compilers", &MakeCHeaderFormat, ""},
    {"ihex",  -1, "Intel HEX",                 ".hex",   false, ESizes::Any,    false, true,  true,  false,
     "EEPROM and flash programmers", &MakeIntelHexFormat, ""},
    {"srec",  -1, "Motorola S-Records",        ".srec",  false, ESizes::Any,    false, true,  true,  false,
     "EEPROM and flash programmers", &MakeSRecordFormat, ""},
    {"mem",   -1, "Verilog Memory ($readmemh)", ".mem",  false, ESizes::Shared, true,  false, false, false,
     "Verilog simulators and synthesis ($readmemh)", &MakeMemFormat, ""},
    {"coe",   -1, "Xilinx Coefficients",       ".coe",   false, ESizes::Shared, true,  false, false, false,
     "Xilinx block memory generators", &MakeCoeFormat, ""},
    {"mif",   -1, "Intel Memory Initialization", ".mif", false, ESizes::Shared, true,  false, false, false,
     "Intel (Altera) Quartus memories", &MakeMifFormat, ""},
    {"vhdl",  -1, "VHDL Package",              ".vhd",   false, ESizes::Named,  true,  false, false, false,
     "VHDL simulators and synthesis", &MakeVhdlFormat, ""},
    {"rust",  -1, "Rust Arrays",               ".rs",    false, ESizes::Named,  true,  false, false, false,
     "the Rust compiler", &MakeRustFormat, ""},
    {"csv",   -1, "Comma-Separated Values",    ".csv",   false, ESizes::Named,  true,  false, false, false,
     "spreadsheets and scripts", &MakeCsvFormat, ""},
};
// clang-format on

// A run without a format: every formula is computed and nothing written.
class CNoOutput : public IOutputFormat {};

}  // namespace

std::span<const CFormatRow> OutputFormats() {
    return kFormats;
}

// The comparison is exact and heeds letter case: "asm" finds a row, "ASM" gives null.
const CFormatRow* FindFormat(std::string_view name) {
    for (const CFormatRow& row : kFormats) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

// "wave.DAT" with index 1 loses ".DAT" and becomes "wave.inc". Only the extensions of listed
// formats are cut, so "wave.h" with index 0 becomes "wave.h.dat".
std::string WithListedFormatExtension(std::string strText, int nIndex) {
    // The comparison is made on an upper-case copy, so that the part that stays keeps its letter
    // case.
    const std::string strUpper = ToUpperAscii(strText);
    for (const CFormatRow& row : kFormats) {
        const std::string strExtension = ToUpperAscii(row.extension);
        if (row.nListIndex >= 0 && strUpper.ends_with(strExtension)) {
            strText.resize(strText.size() - strExtension.size());
            // Two listed rows share ".inc", and strUpper still ends with it after the cut. Without
            // the break, "wave.inc" would be cut twice and end up empty, and a shorter name would
            // make the size wrap below zero.
            break;
        }
    }
    // For an index without a format nothing is appended, but the old extension is gone all the
    // same.
    if (const CFormatRow* pFormat = FindFormatOfIndex(nIndex)) {
        strText += pFormat->extension;
    }
    return strText;
}

// The raw format's files are raw data files; the others' include files
// (the frames too, as the dialog has always offered).
std::string_view OutputFileDialogFilter() {
    return "Include Files (*.inc)|*.inc|Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|";
}

// The result counts the caption and pattern pairs of OutputFileDialogFilter from 0, so the two
// must change together. An index without a format gets the include files as well.
int OutputFileDialogFilterIndex(int nIndex) {
    constexpr int kIncludeFiles = 0;
    constexpr int kRawDataFiles = 1;
    return nIndex == kFormatRaw ? kRawDataFiles : kIncludeFiles;
}

const CFormatRow* FindFormatOfIndex(int nIndex) {
    for (const CFormatRow& row : kFormats) {
        // Every export row carries -1, so without the first test an nIndex of -1, which means
        // nothing selected, would find the first export.
        if (row.nListIndex >= 0 && row.nListIndex == nIndex) {
            return &row;
        }
    }
    return nullptr;
}

// A position in the result is not a list index: with the frames row left out, "c" stands at
// position 3, which in the window's list belongs to "pov". Choose by row, not by number.
std::vector<const CFormatRow*> ExportFormats() {
    std::vector<const CFormatRow*> formats;
    for (const CFormatRow& row : kFormats) {
        if (!row.bFrames) {
            formats.push_back(&row);
        }
    }
    return formats;
}

std::unique_ptr<IOutputFormat> MakeOutputFormat(const CFormatRow& row, const CFormatSetup& setup) {
    // The pointer is called untested, so a new row of the table must name its maker.
    return row.pMake(setup);
}

std::unique_ptr<IOutputFormat> MakeListedFormat(const CFormatSetup& setup) {
    const CFormatRow* pRow = FindFormatOfIndex(setup.settings.m_nFormat);
    // The index comes from the settings and may match no row, for example -1 or 7. The caller
    // still gets an object rather than null, and the run goes on without output.
    if (pRow == nullptr) {
        return std::make_unique<CNoOutput>();
    }
    return MakeOutputFormat(*pRow, setup);
}
