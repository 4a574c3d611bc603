#include "format/formats.h"

#include <set>

#include "format/identifiers.h"
#include "model/data_sizes.h"
#include "model/text.h"

namespace {

std::string DescribeSizeWithoutName(const CFormula& formula) {
    return "The formula '" + formula.m_strName + "' has the data size code " +
           std::to_string(formula.m_nDataSize) +
           ", which names no size; choose bytes, words or double words.";
}

}  // namespace

std::vector<std::size_t> IncludedFormulae(const CProject& project) {
    std::vector<std::size_t> included;
    for (std::size_t f = 0; f < project.m_formulas.size(); ++f) {
        if (project.m_formulas[f]->m_bIncluded) {
            included.push_back(f);
        }
    }
    return included;
}

void AppendColumns(const CCommittedX& committed, CValueSeries& series) {
    for (std::size_t f = 0; f < series.columns.size(); ++f) {
        const double* pColumn = committed.pValues + f * committed.nStride;
        series.columns[f].insert(series.columns[f].end(), pColumn + committed.nBegin,
                                 pColumn + committed.nEnd);
    }
}

std::optional<CNotice> CheckArrayNames(const CProject& project, const CArrayNaming& naming) {
    const auto refusal = [&naming](std::string strText) {
        return MakeWarning(std::string(naming.caption), std::move(strText));
    };
    std::set<std::string> names;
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
        if (!names.insert(naming.bIgnoreCase ? ToLowerAscii(strName) : strName).second) {
            return refusal("Two included formulae are named '" + strName + "'; " +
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

std::optional<CNotice> CheckSharedDataSize(const CProject& project, std::string_view formatName) {
    if (std::optional<CNotice> refusal = CheckNamedSizes(project)) {
        return refusal;
    }
    const CFormula* pFirst = nullptr;
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIncluded) {
            continue;
        }
        if (pFirst == nullptr) {
            pFirst = pFormula.get();
        } else if (pFormula->m_nDataSize != pFirst->m_nDataSize) {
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

char* WriteHexDigits(char* p, std::uint64_t bits, int nDigits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = nDigits - 1; i >= 0; --i) {
        *p++ = kHex[(bits >> (4 * i)) & 0xF];
    }
    return p;
}
