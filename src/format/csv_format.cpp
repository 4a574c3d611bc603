// Comma-separated values for spreadsheets and scripts: a header row with x
// and each included formula's name, then one row per X with X and the
// written values (--unsigned, --saturate). A field that holds a comma, a
// quote or a line break is quoted, its quotes doubled.
//
//     x,Wave,Ramp
//     0,0,0
//     1,3,2
#include "format/formats.h"
#include "format/single_file_format.h"
#include "format/written_value.h"

namespace {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string field = "\"";
    for (const char c : text) {
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return field + "\"";
}

class CCsvFormat : public CSingleFileFormat {
public:
    explicit CCsvFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup),
          m_range(CXRange::Of(setup.settings)),
          m_formulae(IncludedFormulae(setup.project)),
          m_rule{setup.options.bUnsigned, setup.options.bSaturate} {}

    std::size_t EstimateBytesPerX() const override { return 12 + 12 * m_formulae.size(); }

    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        for (std::size_t i = 0; i < lanes.nCount; ++i) {
            out.bytes += std::to_string(m_range.XAt(lanes.nFirst + i));
            for (const std::size_t f : m_formulae) {
                out.bytes += ',';
                out.bytes += std::to_string(
                    m_rule.Apply(lanes.pValues[f][i], m_setup.project.m_formulas[f]->m_nDataSize));
            }
            out.bytes += '\n';
            if (bEnds) {
                out.EndX();
            }
        }
    }

private:
    std::optional<CNotice> CheckFormulae() const override {
        return CheckNamedSizes(m_setup.project);
    }
    std::string Header() const override {
        std::string text = "x";
        for (const std::size_t f : m_formulae) {
            text += "," + CsvField(m_setup.project.m_formulas[f]->m_strName);
        }
        return text + "\n";
    }

    const CXRange m_range;
    const std::vector<std::size_t> m_formulae;
    const CValueRule m_rule;
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeCsvFormat(const CFormatSetup& setup) {
    return std::make_unique<CCsvFormat>(setup);
}
