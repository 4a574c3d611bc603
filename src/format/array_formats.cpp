// Arrays of the written values, one per included formula, in the languages
// of FPGA and systems programmers: a VHDL package of constant arrays and a
// Rust file of statics. The values are kept as the run commits them, and the
// text is written once the run has ended well. Each file starts with the
// recipe in its comment syntax.
//
//     -- (the recipe)                        // (the recipe)
//     library ieee;
//     use ieee.std_logic_1164.all;           #[rustfmt::skip]
//     use ieee.numeric_std.all;              #[allow(non_upper_case_globals)]
//                                            pub static Wave: [i8; 3] = [
//     package sine_pkg is                        0, 127, -1,
//                                            ];
//         type serivox_s8_table is array (natural range <>) of signed(7 downto 0);
//
//         constant Wave : serivox_s8_table(0 to 2) := (
//             x"00", x"7F", x"FF"
//         );
//     end package sine_pkg;
#include "archive/path_parts.h"
#include "format/formats.h"
#include "format/hex_digits.h"
#include "format/identifiers.h"
#include "format/recipe.h"
#include "format/single_file_format.h"
#include "format/written_value.h"
#include "format/x_range.h"
#include "model/text.h"

namespace {

// What both languages share: the kept values (in a file of their own beyond
// a budget), the names check, and the values of each array cut into lines.
// The text is written once the run has ended well, array by array.
class CArrayFormat : public CSingleFileFormat {
public:
    explicit CArrayFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup),
          m_formulae(IncludedFormulae(setup.project)),
          m_store(setup.project, m_formulae, {setup.options.bUnsigned, setup.options.bSaturate},
                  FolderPrefixOf(Path()), CXRange::Of(setup.settings).Count()) {}
    bool KeepsValues() const override { return true; }

protected:
    void TakeX(const CCommittedX& committed) override {
        if (!m_store.Append(committed)) {
            FailWrite(m_store.GetErrno());
        }
    }
    void WriteTrailer() override {
        CTextSink sink([this](std::string_view text) { Write(text); });
        if (!AppendArrays(sink)) {
            FailWrite(m_store.GetErrno());
        }
        sink.Flush();
    }
    // The whole text through sink; false when the kept values could not be
    // read back.
    virtual bool AppendArrays(CTextSink& sink) = 0;
    // Appends the values of the included formula c (in list order), each
    // made by literal from the written value and the width in bits,
    // separated by commas, in lines that start with indent.
    bool AppendValues(CTextSink& sink, std::size_t c, std::string_view indent,
                      std::string (*literal)(std::int64_t, int)) {
        const std::int32_t nDataSize = Formula(c).m_nDataSize;
        const int nBits = ViewOf(c).GetBits();
        return AppendColumnValues(
            m_store, c, nDataSize, indent,
            [literal, nBits](std::string& text, std::int64_t nValue) {
                text += literal(nValue, nBits);
            },
            sink);
    }
    // The rule of the included formula c.
    const CSizeView& ViewOf(std::size_t c) const { return View(m_formulae[c]); }
    std::uint64_t Count() const { return m_store.GetCount(); }
    const CFormula& Formula(std::size_t c) const {
        return *m_setup.project.m_formulas[m_formulae[c]];
    }

    const std::vector<std::size_t> m_formulae;

private:
    CColumnStore m_store;
};

// ---- VHDL ----

// The package's name: the file's name without its extension, every
// character that cannot stand in a VHDL name an underscore, and "_pkg".
std::string PackageName(const std::string& strPath) {
    std::string name;
    for (const char c : FileNameOf(ReplaceExtension(strPath, ""))) {
        const bool bKept = IsAsciiLetter(c) || IsAsciiDigit(c);
        if (bKept || (!name.empty() && name.back() != '_')) {
            name += bKept ? c : '_';
        }
    }
    if (name.empty() || !IsAsciiLetter(name[0])) {
        name.insert(0, "tables_");
    }
    return name.back() == '_' ? name + "pkg" : name + "_pkg";
}

// A bit-string literal of the written value's nBits bits: x"FF" in
// hexadecimal when they make whole digits, b"101" otherwise (a bit-string
// literal has exactly the bits of its digits).
std::string VhdlLiteral(std::int64_t nValue, int nBits) {
    const auto nWord = static_cast<std::uint64_t>(nValue);
    if (nBits % 4 != 0) {
        std::string literal = "b\"";
        for (int b = nBits - 1; b >= 0; --b) {
            literal += ((nWord >> b) & 1) != 0 ? '1' : '0';
        }
        return literal + "\"";
    }
    char digits[8];
    return "x\"" + std::string(digits, WriteHexDigits(digits, nWord, nBits / 4)) + "\"";
}

class CVhdlFormat : public CArrayFormat {
public:
    using CArrayFormat::CArrayFormat;

private:
    // serivox_s8_table, serivox_u12_table: the array type of a width and
    // signedness.
    static std::string TypeName(const CSizeView& view) {
        return std::string("serivox_") + (view.IsSigned() ? "s" : "u") +
               std::to_string(view.GetBits()) + "_table";
    }
    std::optional<CNotice> CheckFormulae() const override {
        const std::string strPackage = ToLowerAscii(PackageName(Path()));
        return CheckArrayNames(m_setup.project,
                               {kExportErrorCaption, "a VHDL array", "a VHDL package", true,
                                [strPackage](std::string_view name) {
                                    return ToLowerAscii(name) == strPackage
                                               ? std::string("it is the package's name")
                                               : WhyNotAVhdlName(name);
                                }});
    }
    bool AppendArrays(CTextSink& sink) override;
};

bool CVhdlFormat::AppendArrays(CTextSink& sink) {
    const std::string strPackage = PackageName(Path());
    std::string& text = sink.Text();
    text += BuildRecipe(m_setup, "vhdl", "--");
    text += "\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\npackage " +
            strPackage + " is\n";
    std::vector<std::string> types;
    for (std::size_t c = 0; c < m_formulae.size(); ++c) {
        const CSizeView& view = ViewOf(c);
        const std::string strType = TypeName(view);
        if (std::find(types.begin(), types.end(), strType) == types.end()) {
            types.push_back(strType);
            text += "    type " + strType + " is array (natural range <>) of " +
                    (view.IsSigned() ? "signed(" : "unsigned(") +
                    std::to_string(view.GetBits() - 1) + " downto 0);\n";
        }
    }
    bool bRead = true;
    for (std::size_t c = 0; c < m_formulae.size() && bRead; ++c) {
        const CFormula& formula = Formula(c);
        sink.Append("\n    constant " + formula.m_strName + " : " + TypeName(ViewOf(c)) + "(0 to " +
                    std::to_string(Count() - 1) + ") := (\n");
        // An aggregate of one value names its index: a value alone in
        // parentheses is no array.
        bRead = AppendValues(sink, c, Count() == 1 ? "        0 => " : "        ", &VhdlLiteral);
        sink.Append("    );\n");
    }
    sink.Append("end package " + strPackage + ";\n");
    return bRead;
}

// ---- Rust ----

std::string RustLiteral(std::int64_t nValue, int nBits) {
    (void)nBits;
    return std::to_string(nValue);
}

// i8, u16, ...: the smallest of Rust's integer types that holds the width.
std::string RustType(const CSizeView& view) {
    const int nBits = view.GetBits();
    const int nTypeBits = nBits <= 8 ? 8 : nBits <= 16 ? 16 : 32;
    return (view.IsSigned() ? "i" : "u") + std::to_string(nTypeBits);
}

class CRustFormat : public CArrayFormat {
public:
    using CArrayFormat::CArrayFormat;

private:
    std::optional<CNotice> CheckFormulae() const override {
        return CheckArrayNames(m_setup.project, {kExportErrorCaption, "a Rust static",
                                                 "a Rust file", false, &WhyNotARustName});
    }
    bool AppendArrays(CTextSink& sink) override {
        sink.Append(BuildRecipe(m_setup, "rust", "//"));
        bool bRead = true;
        for (std::size_t c = 0; c < m_formulae.size() && bRead; ++c) {
            const CFormula& formula = Formula(c);
            // The names are the formulae's own, which are seldom upper case.
            // Formatters leave the generated items as they are.
            sink.Append("\n#[rustfmt::skip]\n#[allow(non_upper_case_globals)]\npub static " +
                        formula.m_strName + ": [" + RustType(ViewOf(c)) + "; " +
                        std::to_string(Count()) + "] = [\n");
            bRead = AppendValues(sink, c, "    ", &RustLiteral);
            sink.Append("];\n");
        }
        return bRead;
    }
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeVhdlFormat(const CFormatSetup& setup) {
    return std::make_unique<CVhdlFormat>(setup);
}

std::unique_ptr<IOutputFormat> MakeRustFormat(const CFormatSetup& setup) {
    return std::make_unique<CRustFormat>(setup);
}
