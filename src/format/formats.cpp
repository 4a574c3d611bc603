/*
 * Gives the formats their common groundwork: which formulae take part, whether their names and
 * sizes suit a format, and how long columns of values become text. The checks return the first
 * refusal they meet in list order, or nothing when the export may go on, and they pass over
 * formulae that are not included. AppendColumnValues draws a column from the store piece by piece
 * and writes it through a CTextSink, which hands its text on in large pieces so that little of it
 * is held at a time.
 */
#include "format/formats.h"

#include <map>

#include "format/identifiers.h"
#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/text.h"

namespace {

// Returns the bare text, since its two callers put it under different captions.
std::string DescribeSizeWithoutName(const CFormula& formula) {
    return "The formula '" + formula.m_strName + "' has the data size code " +
           std::to_string(formula.m_nDataSize) +
           ", which names no size; choose bytes, words or double words.";
}

}  // namespace

// The indices are positions in m_formulas in ascending order: with the second of three formulae
// left out, the result is 0, 2.
std::vector<std::size_t> IncludedFormulae(const CProject& project) {
    std::vector<std::size_t> included;
    for (std::size_t f = 0; f < project.m_formulas.size(); ++f) {
        if (project.m_formulas[f]->m_bIncluded) {
            included.push_back(f);
        }
    }
    return included;
}

void CTextSink::Append(std::string_view text) {
    m_strText += text;
    WriteOut();
}

// Below 64 KiB the text stays held, so whoever fills the sink must end with Flush to get the rest
// out. A piece can be longer than that, since the text is never split.
void CTextSink::WriteOut() {
    constexpr std::size_t kPieceBytes = 64 * 1024;
    if (m_strText.size() >= kPieceBytes) {
        Flush();
    }
}

void CTextSink::Flush() {
    if (!m_strText.empty()) {
        m_write(m_strText);
        m_strText.clear();
    }
}

// The commas and line ends depend on the total count, so the store must have all its values before
// this is called. On false, text written before the failed read may already have left the sink.
bool AppendColumnValues(CColumnStore& store, std::size_t c, std::int32_t nDataSize,
                        std::string_view indent,
                        const std::function<void(std::string&, std::int64_t)>& appendLiteral,
                        CTextSink& sink) {
    const std::uint64_t nCount = store.GetCount();
    const std::size_t nPerLine = ValuesPerLine(nDataSize);
    // Counts across the pieces, so that the line layout does not depend on where a segment of the
    // store ends.
    std::uint64_t i = 0;
    return store.ForEachPiece(c, [&](const std::int64_t* pValues, std::size_t n) {
        for (std::size_t j = 0; j < n; ++j, ++i) {
            std::string& text = sink.Text();
            text += i % nPerLine == 0 ? indent : std::string_view(" ");
            appendLiteral(text, pValues[j]);
            // With 10 values and 4 to a line, the lines hold 4, 4 and 2 values; value 9 gets no
            // comma but still ends its line.
            if (i + 1 < nCount) {
                text += ',';
            }
            if (i + 1 == nCount || i % nPerLine == nPerLine - 1) {
                text += '\n';
                // Offered only at a line's end, so the text passed on from here stops after a
                // whole line.
                sink.WriteOut();
            }
        }
    });
}

std::optional<CNotice> CheckArrayNames(const CProject& project, const CArrayNaming& naming) {
    const auto refusal = [&naming](std::string strText) {
        return MakeWarning(std::string(naming.caption), std::move(strText));
    };
    // By the name as the language tells names apart: its first spelling.
    std::map<std::string, std::string> names;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        const std::string& strName = pFormula->m_strName;
        const std::string strWhy = naming.why(strName);
        if (!strWhy.empty()) {
            return refusal("The formula name '" + strName + "' cannot name " +
                           std::string(naming.array) + ": " + strWhy +
                           ".\nRename the formula to export it.");
        }
        // emplace leaves an earlier entry as it is, so pSeen leads to the first spelling. When
        // case is ignored, "Wave" and "WAVE" share the key "wave" and the message shows both; two
        // formulae named "Wave" are shown once.
        const auto [pSeen, bNew] =
            names.emplace(naming.bIgnoreCase ? ToLowerAscii(strName) : strName, strName);
        if (!bNew) {
            const std::string& strFirst = pSeen->second;
            const std::string strNamed =
                strFirst == strName
                    ? "'" + strName + "'"
                    : "'" + strFirst + "' and '" + strName + "', which differ only in letter case";
            return refusal("Two included formulae are named " + strNamed + "; " +
                           std::string(naming.container) +
                           " cannot hold two arrays of one name.\nRename one of them to export "
                           "it.");
        }
        if (FindDataSize(pFormula->m_nDataSize) == nullptr) {
            return refusal(DescribeSizeWithoutName(*pFormula));
        }
    }
    return std::nullopt;
}

std::optional<CNotice> CheckNamedSizes(const CProject& project) {
    for (const auto& pFormula : project.m_formulas) {
        if (pFormula->m_bIncluded && FindDataSize(pFormula->m_nDataSize) == nullptr) {
            return MakeWarning(kExportErrorCaption, DescribeSizeWithoutName(*pFormula));
        }
    }
    return std::nullopt;
}

std::optional<CNotice> CheckSharedWidth(const CProject& project, std::string_view formatName) {
    // Must come first: the size lookups below are then asked only about codes that name a size.
    if (std::optional<CNotice> refusal = CheckNamedSizes(project)) {
        return refusal;
    }
    const CFormula* pFirst = nullptr;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        if (pFirst == nullptr) {
            // Comparing each formula with the first is enough, as widths equal to the first are
            // equal to one another.
            pFirst = pFormula.get();
        } else if (WrittenBits(*pFormula) == WrittenBits(*pFirst)) {
            // Only the width counts here: two formulae of different data sizes pass if their
            // written bits agree.
            continue;
        } else if (WrittenBits(*pFormula) != 8 * DataSizeBytes(pFormula->m_nDataSize) ||
                   WrittenBits(*pFirst) != 8 * DataSizeBytes(pFirst->m_nDataSize)) {
            // At least one formula writes fewer or more bits than its data size has, so size names
            // could mislead: 12 bits against 16 may both belong to a 16-bit size. The message
            // gives the bits instead.
            return MakeWarning(
                kExportErrorCaption,
                "The " + std::string(formatName) +
                    " format writes each value as one word of a memory, so its included "
                    "formulae must share one width, but '" +
                    pFirst->m_strName + "' has " + std::to_string(WrittenBits(*pFirst)) +
                    " bits and '" + pFormula->m_strName + "' " +
                    std::to_string(WrittenBits(*pFormula)) +
                    ".\nGive them one width, or export them one at a time.");
        } else {
            // Both formulae fill their data sizes here, so different widths mean different sizes,
            // and the names tell them apart.
            return MakeWarning(
                kExportErrorCaption,
                "The " + std::string(formatName) +
                    " format writes each value as one word of a memory, so its included "
                    "formulae must share one data size, but '" +
                    pFirst->m_strName + "' is a " + DataSizeName(pFirst->m_nDataSize) + " and '" +
                    pFormula->m_strName + "' a " + DataSizeName(pFormula->m_nDataSize) +
                    ".\nGive them one size, or export them one at a time.");
        }
    }
    return std::nullopt;
}
