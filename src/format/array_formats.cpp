// Arrays of the written values, one per included formula, in the languages
// of FPGA and systems programmers: a VHDL package of constant arrays and a
// Rust file of statics. The values are kept as the run commits them, and the
// text is written once the run has ended well. Each file starts with the
// recipe in its comment syntax.
//
//     -- (the recipe)                        // (the recipe)
//     library ieee;
//     use ieee.std_logic_1164.all;           #[allow(non_upper_case_globals)]
//     use ieee.numeric_std.all;              pub static Wave: [i8; 3] = [
//                                                0, 127, -1,
//     package sine_pkg is                    ];
//         type serivox_s8_table is array (natural range <>) of signed(7 downto 0);
//
//         constant Wave : serivox_s8_table(0 to 2) := (
//             x"00", x"7F", x"FF"
//         );
//     end package sine_pkg;
#include "archive/path_parts.h"
#include "format/formats.h"
#include "format/identifiers.h"
#include "format/recipe.h"
#include "format/single_file_format.h"
#include "format/written_value.h"
#include "model/text.h"

namespace {

// What both languages share: the kept values, the names check, and the
// values of each array cut into lines.
class CArrayFormat : public CSingleFileFormat {
public:
    explicit CArrayFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup), m_rule{setup.options.bUnsigned, setup.options.bSaturate} {
        m_series.columns.resize(setup.project.m_formulas.size());
    }
    bool KeepsValues() const override { return true; }

protected:
    void TakeX(const CCommittedX& committed) override { AppendColumns(committed, m_series); }
    // Appends the values of the formula at list index f, each made by
    // literal from the written value, separated by commas, in lines that
    // start with indent.
    void AppendValues(std::string& text, std::size_t f, std::string_view indent,
                      std::string (*literal)(std::int64_t, int)) const;
    std::size_t Count() const { return m_series.GetCount(); }
    const CValueRule m_rule;

private:
    CValueSeries m_series;
};

void CArrayFormat::AppendValues(std::string& text, std::size_t f, std::string_view indent,
                                std::string (*literal)(std::int64_t, int)) const {
    const std::int32_t nDataSize = m_setup.project.m_formulas[f]->m_nDataSize;
    const std::vector<double>& column = m_series.columns[f];
    const std::size_t nPerLine = ValuesPerLine(nDataSize);
    for (std::size_t i = 0; i < column.size(); ++i) {
        text += i % nPerLine == 0 ? std::string(indent) : std::string(" ");
        text += literal(m_rule.Apply(column[i], nDataSize), DataSizeBytes(nDataSize));
        if (i + 1 < column.size()) {
            text += ',';
        }
        if (i + 1 == column.size() || i % nPerLine == nPerLine - 1) {
            text += '\n';
        }
    }
}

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

// A bit-string literal of the written value's bits: x"FF".
std::string VhdlLiteral(std::int64_t nValue, int nBytes) {
    char digits[8];
    return "x\"" +
           std::string(digits,
                       WriteHexDigits(digits, static_cast<std::uint64_t>(nValue), 2 * nBytes)) +
           "\"";
}

class CVhdlFormat : public CArrayFormat {
public:
    using CArrayFormat::CArrayFormat;

private:
    std::string TypeName(std::int32_t nDataSize) const {
        return std::string("serivox_") + (m_rule.bUnsigned ? "u" : "s") +
               std::to_string(8 * DataSizeBytes(nDataSize)) + "_table";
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
    std::string Trailer() override;
};

std::string CVhdlFormat::Trailer() {
    const std::string strPackage = PackageName(Path());
    const std::vector<std::size_t> formulae = IncludedFormulae(m_setup.project);
    std::string text = BuildRecipe(m_setup, "vhdl", "--");
    text += "\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\npackage " +
            strPackage + " is\n";
    std::vector<std::string> types;
    for (const std::size_t f : formulae) {
        const std::int32_t nDataSize = m_setup.project.m_formulas[f]->m_nDataSize;
        const std::string strType = TypeName(nDataSize);
        if (std::find(types.begin(), types.end(), strType) == types.end()) {
            types.push_back(strType);
            text += "    type " + strType + " is array (natural range <>) of " +
                    (m_rule.bUnsigned ? "unsigned(" : "signed(") +
                    std::to_string(8 * DataSizeBytes(nDataSize) - 1) + " downto 0);\n";
        }
    }
    for (const std::size_t f : formulae) {
        const CFormula& formula = *m_setup.project.m_formulas[f];
        text += "\n    constant " + formula.m_strName + " : " + TypeName(formula.m_nDataSize) +
                "(0 to " + std::to_string(Count() - 1) + ") := (\n";
        // An aggregate of one value names its index: a value alone in
        // parentheses is no array.
        AppendValues(text, f, Count() == 1 ? "        0 => " : "        ", &VhdlLiteral);
        text += "    );\n";
    }
    return text + "end package " + strPackage + ";\n";
}

// ---- Rust ----

std::string RustLiteral(std::int64_t nValue, int nBytes) {
    (void)nBytes;
    return std::to_string(nValue);
}

class CRustFormat : public CArrayFormat {
public:
    using CArrayFormat::CArrayFormat;

private:
    std::optional<CNotice> CheckFormulae() const override {
        return CheckArrayNames(m_setup.project, {kExportErrorCaption, "a Rust static",
                                                 "a Rust file", false, &WhyNotARustName});
    }
    std::string Trailer() override {
        std::string text = BuildRecipe(m_setup, "rust", "//");
        for (const std::size_t f : IncludedFormulae(m_setup.project)) {
            const CFormula& formula = *m_setup.project.m_formulas[f];
            // The names are the formulae's own, which are seldom upper case.
            text += "\n#[allow(non_upper_case_globals)]\npub static " + formula.m_strName + ": [" +
                    (m_rule.bUnsigned ? "u" : "i") +
                    std::to_string(8 * DataSizeBytes(formula.m_nDataSize)) + "; " +
                    std::to_string(Count()) + "] = [\n";
            AppendValues(text, f, "    ", &RustLiteral);
            text += "];\n";
        }
        return text;
    }
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeVhdlFormat(const CFormatSetup& setup) {
    return std::make_unique<CVhdlFormat>(setup);
}

std::unique_ptr<IOutputFormat> MakeRustFormat(const CFormatSetup& setup) {
    return std::make_unique<CRustFormat>(setup);
}
