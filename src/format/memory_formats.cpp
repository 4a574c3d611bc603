// The memory formats of FPGA tools, in which each value is one word of the
// memory and the included formulae share one width in bits: a Verilog
// $readmemh file, a Xilinx COE file and an Intel MIF file. The words are the
// written values (by each formula's rule, --unsigned, --saturate), in
// hexadecimal with the digits the width takes (a fourth of it, rounded up;
// two's complement in the width for negative values), the included
// formulae of an X one after the other. Each file starts with the recipe in
// its comment syntax.
//
//     // (the recipe)           ; (the recipe)                      -- (the recipe)
//     00                        memory_initialization_radix=16;      WIDTH=8;
//     7F                        memory_initialization_vector=        DEPTH=2;
//                               00,                                  ADDRESS_RADIX=UNS;
//                               7F;                                  DATA_RADIX=HEX;
//                                                                    CONTENT BEGIN
//                                                                        0 : 00;
//                                                                        1 : 7F;
//                                                                    END;
#include "format/formats.h"
#include "format/hex_digits.h"
#include "format/recipe.h"
#include "format/single_file_format.h"
#include "format/written_value.h"
#include "model/integer_settings.h"

namespace {

enum class EMemory { Mem, Coe, Mif };

struct CMemoryText {
    std::string_view name;    // after -f
    std::string_view marker;  // of a comment line
};
constexpr CMemoryText kMemoryTexts[] = {{"mem", "//"}, {"coe", ";"}, {"mif", "--"}};

class CMemoryFormat : public CSingleFileFormat {
public:
    CMemoryFormat(const CFormatSetup& setup, EMemory kind)
        : CSingleFileFormat(setup),
          m_kind(kind),
          m_text(kMemoryTexts[static_cast<int>(kind)]),
          m_formulae(IncludedFormulae(setup.project)) {
        const CFormula* pFirst =
            m_formulae.empty() ? nullptr : setup.project.m_formulas[m_formulae.front()].get();
        m_nBits = pFirst != nullptr ? std::max(WrittenBits(*pFirst), 1) : 8;
        m_nDigits = (m_nBits + 3) / 4;
    }

    std::size_t EstimateBytesPerX() const override {
        return m_formulae.size() * (static_cast<std::size_t>(m_nDigits) + 16);
    }
    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override;

private:
    std::optional<CNotice> CheckFormulae() const override {
        return CheckSharedWidth(m_setup.project, m_text.name);
    }
    std::string Header() const override;
    std::string Trailer() override {
        switch (m_kind) {
            case EMemory::Coe:
                return ";\n";
            case EMemory::Mif:
                return "END;\n";
            case EMemory::Mem:
                break;
        }
        return {};
    }
    void AppendWord(std::uint64_t nWord, std::int64_t nValue, std::string& out) const;

    const EMemory m_kind;
    const CMemoryText m_text;
    const std::vector<std::size_t> m_formulae;  // the included ones, in list order
    int m_nBits = 8;                            // the width they share
    int m_nDigits = 2;
};

std::string CMemoryFormat::Header() const {
    std::string text = BuildRecipe(m_setup, m_text.name, m_text.marker);
    switch (m_kind) {
        case EMemory::Coe:
            text += "memory_initialization_radix=16;\nmemory_initialization_vector=\n";
            break;
        case EMemory::Mif: {
            const std::uint64_t nDepth = CXRange::Of(m_setup.settings).Count() * m_formulae.size();
            text += "WIDTH=" + std::to_string(m_nBits) + ";\nDEPTH=" + std::to_string(nDepth) +
                    ";\n\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n";
            break;
        }
        case EMemory::Mem:
            break;
    }
    return text;
}

// Word nWord of the file (counting every included formula's value of every
// X from 0) holding the written value nValue, in the width's bits.
void CMemoryFormat::AppendWord(std::uint64_t nWord, std::int64_t nValue, std::string& out) const {
    char digits[8];
    const std::uint64_t nBits =
        static_cast<std::uint64_t>(nValue) & ((std::uint64_t{1} << m_nBits) - 1);
    const std::string_view word(
        digits, static_cast<std::size_t>(WriteHexDigits(digits, nBits, m_nDigits) - digits));
    switch (m_kind) {
        case EMemory::Mem:
            out.append(word).append("\n");
            break;
        case EMemory::Coe:
            // The separators go before every word but the first, so that the
            // last one ends with the trailer's ";".
            out.append(nWord == 0 ? "" : ",\n").append(word);
            break;
        case EMemory::Mif:
            out.append("    ").append(std::to_string(nWord)).append(" : ").append(word);
            out.append(";\n");
            break;
    }
}

void CMemoryFormat::Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const {
    for (std::size_t i = 0; i < lanes.nCount; ++i) {
        std::uint64_t nWord = (lanes.nFirst + i) * m_formulae.size();
        for (const std::size_t f : m_formulae) {
            const std::uint32_t* pBits = lanes.BitsOf(f);
            AppendWord(nWord++,
                       pBits != nullptr ? View(f).FromLowBits(pBits[i])
                                        : View(f).Written(lanes.pValues[f][i]),
                       out.bytes);
        }
        if (bEnds) {
            out.EndX();
        }
    }
}

}  // namespace

std::unique_ptr<IOutputFormat> MakeMemFormat(const CFormatSetup& setup) {
    return std::make_unique<CMemoryFormat>(setup, EMemory::Mem);
}

std::unique_ptr<IOutputFormat> MakeCoeFormat(const CFormatSetup& setup) {
    return std::make_unique<CMemoryFormat>(setup, EMemory::Coe);
}

std::unique_ptr<IOutputFormat> MakeMifFormat(const CFormatSetup& setup) {
    return std::make_unique<CMemoryFormat>(setup, EMemory::Mif);
}
