/*
 * Looks up the rows of the choice tables and answers questions about a formula's integer settings.
 * The Find functions return pointers into constant tables, so a row stays valid for the whole
 * program and is never freed. WrittenBits and DescribeIntegerType both read a width outside 1 to
 * the data size's bits as the full size, while the comparisons take the fields as stored.
 */
#include "model/integer_settings.h"

#include "model/data_sizes.h"

const CSignednessChoice& SignednessChoiceOf(bool bSigned) {
    // Relies on the table's order: the signed row must stay first.
    return kSignednessChoices[bSigned ? 0 : 1];
}

const COverflowChoice* FindOverflowChoice(std::int32_t nCode) {
    for (const COverflowChoice& choice : kOverflowChoices) {
        // Compares as integers, so an unknown code such as 7 simply matches no row.
        if (static_cast<std::int32_t>(choice.eOverflow) == nCode) {
            return &choice;
        }
    }
    return nullptr;
}

const CRoundingChoice* FindRoundingChoice(std::int32_t nCode) {
    for (const CRoundingChoice& choice : kRoundingChoices) {
        if (static_cast<std::int32_t>(choice.eRounding) == nCode) {
            return &choice;
        }
    }
    return nullptr;
}

const COverflowChoice* FindOverflowKey(std::string_view key) {
    for (const COverflowChoice& choice : kOverflowChoices) {
        if (choice.key == key) {
            return &choice;
        }
    }
    return nullptr;
}

const CRoundingChoice* FindRoundingKey(std::string_view key) {
    for (const CRoundingChoice& choice : kRoundingChoices) {
        if (choice.key == key) {
            return &choice;
        }
    }
    return nullptr;
}

int WrittenBits(const CFormula& formula) {
    const int nSizeBits = 8 * DataSizeBytes(formula.m_nDataSize);
    // For a word, 12 gives 12, but 0, 16 and 20 give 16. An unknown size makes nSizeBits 0, so no
    // width passes.
    if (formula.m_nBits >= 1 && formula.m_nBits < nSizeBits) {
        return formula.m_nBits;
    }
    return nSizeBits;
}

bool HasDefaultIntegerSettings(const CFormula& formula) {
    const CFormula blank;
    return HaveSameIntegerSettings(formula, blank);
}

void CopyIntegerSettings(const CFormula& from, CFormula& to) {
    to.m_bSigned = from.m_bSigned;
    to.m_nBits = from.m_nBits;
    to.m_eOverflow = from.m_eOverflow;
    to.m_eRounding = from.m_eRounding;
}

bool HaveSameIntegerSettings(const CFormula& a, const CFormula& b) {
    // Widths are compared unresolved: kAllBits and 16 differ even for a word, where both write 16
    // bits.
    return a.m_bSigned == b.m_bSigned && a.m_nBits == b.m_nBits && a.m_eOverflow == b.m_eOverflow &&
           a.m_eRounding == b.m_eRounding;
}

std::string DescribeIntegerType(std::int32_t nDataSize, int nBits, bool bSigned) {
    const int nSizeBits = 8 * DataSizeBytes(nDataSize);
    if (nSizeBits == 0) {
        return DataSizeName(nDataSize);
    }
    std::string text = bSigned ? "a signed " : "an unsigned ";
    if (nBits >= 1 && nBits < nSizeBits) {
        text += std::to_string(nBits) + "-bit ";
    }
    return text + DataSizeName(nDataSize);
}
