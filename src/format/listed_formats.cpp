// The project's own one-file formats: the raw data file and the two assembly
// includes.
#include <cstring>
#include <limits>

#include "format/asm_text.h"
#include "format/formats.h"
#include "format/raw_values.h"
#include "format/single_file_format.h"
#include "format/x_range.h"

namespace {

class CRawFormat : public CSingleFileFormat {
public:
    explicit CRawFormat(const CFormatSetup& setup)
        : CSingleFileFormat(setup),
          m_layout(setup.project, {setup.options.bUnsigned, setup.options.bSaturate}) {}

    std::size_t EstimateBytesPerX() const override { return m_layout.GetStride(); }
    // No header and no trailer: the bytes of every X.
    std::uint64_t CompleteFileBytes() const override {
        const std::uint64_t nCount = CountRangeX(m_setup.settings);
        const std::uint64_t nStride = m_layout.GetStride();
        const bool bFits =
            nStride == 0 || nCount <= std::numeric_limits<std::uint64_t>::max() / nStride;
        return bFits ? nCount * nStride : 0;
    }
    bool EncodesItems(std::size_t nFormula) const override {
        return m_layout.EncodesItems(nFormula);
    }
    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        m_layout.Append(lanes, bEnds, out);
    }

private:
    CRawLayout m_layout;
};

// The rows of one X do not depend on the values: where each included
// formula's literal goes, after which ", " or new row, is worked out once by
// the row rule, and encoding an X is then a copy and a literal per value.
class CAsmFormat : public CSingleFileFormat {
public:
    CAsmFormat(const CFormatSetup& setup, bool bLineFeed)
        : CSingleFileFormat(setup), m_bLineFeed(bLineFeed) {
        CAsmRowWriter rows;
        rows.StartX();
        const auto& formulas = setup.project.m_formulas;
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            const CFormula& formula = *formulas[k];
            if (!formula.m_bIncluded || FindDataSize(formula.m_nDataSize) == nullptr) {
                continue;  // a size code without a size writes nothing
            }
            m_pieces.push_back({k, &View(k), rows.Next(formula.m_nDataSize)});
            m_nMaxX += m_pieces.back().strPrefix.size() + kMaxAsmLiteral;
        }
        m_nMaxX += 1;  // the line feed of each X
    }

    std::size_t EstimateBytesPerX() const override { return m_nMaxX; }

    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        const std::size_t nOld = out.bytes.size();
        out.bytes.resize(nOld + lanes.nCount * m_nMaxX);
        char* const pBegin = out.bytes.data();
        char* p = pBegin + nOld;
        for (std::size_t i = 0; i < lanes.nCount; ++i) {
            for (const CPiece& piece : m_pieces) {
                std::memcpy(p, piece.strPrefix.data(), piece.strPrefix.size());
                const std::uint32_t* pBits = lanes.BitsOf(piece.nFormula);
                p = pBits != nullptr
                        ? FormatAsmBits(p + piece.strPrefix.size(), pBits[i],
                                        piece.pView->GetRule().nDataSize)
                        : FormatAsmLiteral(p + piece.strPrefix.size(),
                                           lanes.pValues[piece.nFormula][i], *piece.pView);
            }
            if (m_bLineFeed) {
                *p++ = '\n';
            }
            if (bEnds) {
                out.ends.push_back(static_cast<std::size_t>(p - pBegin));
            }
        }
        out.bytes.resize(static_cast<std::size_t>(p - pBegin));
    }

private:
    struct CPiece {
        std::size_t nFormula;    // list index
        const CSizeView* pView;  // its rule, of this format
        std::string strPrefix;   // ", " or "\n\tDW\t"
    };

    std::string Header() const override { return BuildAsmBanner(Path()); }

    bool m_bLineFeed;
    std::vector<CPiece> m_pieces;  // the included formulae that write, in list order
    std::size_t m_nMaxX = 0;       // the most bytes one X can take
};

}  // namespace

std::unique_ptr<IOutputFormat> MakeRawFormat(const CFormatSetup& setup) {
    return std::make_unique<CRawFormat>(setup);
}

std::unique_ptr<IOutputFormat> MakeAsmFormat(const CFormatSetup& setup) {
    return std::make_unique<CAsmFormat>(setup, false);
}

std::unique_ptr<IOutputFormat> MakeAsmLfFormat(const CFormatSetup& setup) {
    return std::make_unique<CAsmFormat>(setup, true);
}
