/*
 * Makes formula records and expands their POV-Ray line. SplitPovString does the search for
 * placeholders and AppendPovLine only joins the pieces with a number, so one split can serve many
 * values while the name and POV string stay unchanged.
 */
#include "model/formula.h"

#include "model/text.h"

namespace {

CObject* CreateBlankFormula() {
    return new CFormula();
}

}  // namespace

const CRuntimeClass CFormula::classCFormula = {"CFormula", 1, &CreateBlankFormula};

CFormula::CFormula() = default;

// The POV-Ray line ends in a semicolon, which POV-Ray 3.5 and later require
// after a #declare of a number and 3.1 accepts.
CFormula::CFormula(std::uint32_t nId)
    : m_strPovString("#declare %NAME=%VALUE;"),
      m_strName("Formula_" + std::to_string(nId)),
      m_bIsFormula(true),
      m_nId(nId),
      m_bIncluded(true),
      m_nByteOrder(kByteOrderLeastSignificantFirst),
      m_nDataSize(kDataSizeWord),
      m_strExpression("0") {}

const CRuntimeClass* CFormula::GetRuntimeClass() const {
    return &classCFormula;
}

std::vector<std::string> CFormula::SplitPovString() const {
    const std::string_view pov = m_strPovString;
    // There is at least this one piece, which AppendPovLine relies on when it reads pieces[0].
    std::vector<std::string> pieces(1, "\n");
    std::size_t nOffset = 0;
    while (nOffset < pov.size()) {
        bool bNameFound = false;
        if (ToUpperAscii(pov.substr(nOffset, 5)) == "%NAME") {
            // The inserted name is not searched again, so a %VALUE inside it stays as text.
            pieces.back() += m_strName;
            nOffset += 5;
            bNameFound = true;
        }
        // Tested in the same pass after a name, where the offset may already be at the end;
        // bNameFound then prevents reading a character there.
        if (ToUpperAscii(pov.substr(nOffset, 6)) == "%VALUE") {
            // Opens the piece after the value: "%NAME=%VALUE;" with the name Sine gives "\nSine="
            // and ";".
            pieces.emplace_back();
            nOffset += 6;
        } else if (!bNameFound) {
            pieces.back() += pov[nOffset];
            ++nOffset;
        }
    }
    return pieces;
}

std::string CFormula::ExpandPovString() const {
    std::string line;
    AppendPovLine(line, SplitPovString(), m_dValue);
    return line;
}

void CFormula::AppendPovLine(std::string& out, const std::vector<std::string>& pieces,
                             double dValue) {
    out += pieces[0];
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        AppendFixed(out, dValue, 6);
        out += pieces[i];
    }
}
