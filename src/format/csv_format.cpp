// Comma-separated values for spreadsheets and scripts: a header row with x
// and each included formula's name, then one row per X with X and the
// written values (by each formula's rule, --unsigned, --saturate). A field that holds a comma, a
// quote or a line break is quoted, its quotes doubled. A name that a
// spreadsheet would take for a formula is refused.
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

// A spreadsheet takes a cell that starts with one of these for a formula (or
// the start of one) and computes it; a header cell is a formula's name, which
// only a project file made by hand can start so. Such a name is refused
// rather than written altered: the file holds the names exactly.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

std::optional<CNotice> CheckHeaderCells(const CProject& project,
                                        const std::vector<std::size_t>& formulae) {
    for (const std::size_t f : formulae) {
        const std::string& strName = project.m_formulas[f]->m_strName;
        if (!strName.empty() && kFormulaStarts.find(strName[0]) != std::string_view::npos) {
            return MakeWarning(kExportErrorCaption,
                               "The formula name '" + strName +
                                   "' starts with a character that makes a spreadsheet take "
                                   "the cell for a formula.\nRename the formula to export it "
                                   "as CSV.");
        }
    }
    return std::nullopt;
}

class CCsvFormat : public CSingleFileFormat {
public:
    explicit CCsvFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup),
          m_range(CXRange::Of(setup.settings)),
          m_formulae(IncludedFormulae(setup.project)) {}

    std::size_t EstimateBytesPerX() const override { return 12 + 12 * m_formulae.size(); }

    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        for (std::size_t i = 0; i < lanes.nCount; ++i) {
            out.bytes += std::to_string(m_range.XAt(lanes.nFirst + i));
            for (const std::size_t f : m_formulae) {
                out.bytes += ',';
                const std::uint32_t* pBits = lanes.BitsOf(f);
                out.bytes +=
                    std::to_string(pBits != nullptr ? View(f).FromLowBits(pBits[i])
                                                    : View(f).Written(lanes.pValues[f][i]));
            }
            out.bytes += '\n';
            if (bEnds) {
                out.EndX();
            }
        }
    }

private:
    std::optional<CNotice> CheckFormulae() const override {
        if (std::optional<CNotice> refusal = CheckNamedSizes(m_setup.project)) {
            return refusal;
        }
        return CheckHeaderCells(m_setup.project, m_formulae);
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
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeCsvFormat(const CFormatSetup& setup) {
    return std::make_unique<CCsvFormat>(setup);
}
