// The format objects behind the rows of the format table, and what several
// of them share. Only the format layer includes this.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/column_store.h"
#include "format/output_format.h"

std::unique_ptr<IOutputFormat> MakeRawFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeAsmFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeAsmLfFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakePovFramesFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeCHeaderFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeIntelHexFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeSRecordFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeMemFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeCoeFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeMifFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeVhdlFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeRustFormat(const CFormatSetup& setup);
std::unique_ptr<IOutputFormat> MakeCsvFormat(const CFormatSetup& setup);

// The caption of the refusals of the export formats other than the C header.
inline constexpr const char* kExportErrorCaption = "Export Error...";

// The list indices of the included formulae, in list order.
std::vector<std::size_t> IncludedFormulae(const CProject& project);

// Text that goes out through write in pieces of about 64 KiB, rather than
// a write for every value or the whole text at once.
class CTextSink {
public:
    explicit CTextSink(std::function<void(std::string_view)> write) : m_write(std::move(write)) {}
    // The text not yet written, to append to; Append writes it out once it
    // has grown.
    std::string& Text() { return m_strText; }
    void Append(std::string_view text);
    void WriteOut();
    // Writes what is left.
    void Flush();

private:
    std::function<void(std::string_view)> m_write;
    std::string m_strText;
};

// Appends the values of column c of the store to the sink, each as
// appendLiteral makes it from the written value, separated by commas, in
// lines of ValuesPerLine(nDataSize) values that start with indent, with a
// blank between two values of a line. False when the values could not be
// read back (store.GetErrno()).
bool AppendColumnValues(CColumnStore& store, std::size_t c, std::int32_t nDataSize,
                        std::string_view indent,
                        const std::function<void(std::string&, std::int64_t)>& appendLiteral,
                        CTextSink& sink);

// The refusal of an included formula whose data size code names no size;
// none when every one names a size.
std::optional<CNotice> CheckNamedSizes(const CProject& project);

// The refusal of a project whose included formulae do not share one width
// (WrittenBits) of a size that a code names, for a format whose values are
// each one word; none when they share one.
std::optional<CNotice> CheckSharedWidth(const CProject& project, std::string_view formatName);

// How a language names the arrays of the formulae, for CheckArrayNames.
struct CArrayNaming {
    std::string_view caption;    // of the refusal
    std::string_view array;      // "a C array"
    std::string_view container;  // "a C header"
    bool bIgnoreCase = false;    // the language tells names apart without letter case
    // Why a name cannot name an array; empty when it can.
    std::function<std::string(std::string_view)> why;
};
// Why the included formulae cannot be arrays of one file: a name that the
// language does not take, two of one name, or a data size code that names no
// size; none when they can.
std::optional<CNotice> CheckArrayNames(const CProject& project, const CArrayNaming& naming);

// The values of a line of an array in a text: sixteen bytes, twelve words
// or double words.
inline std::size_t ValuesPerLine(std::int32_t nDataSize) {
    return nDataSize == kDataSizeByte ? 16 : 12;
}
