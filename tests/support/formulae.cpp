/*
 * Builds formulae and projects from plain values so that a test states what matters in one call.
 * AddExpression does the work for both kinds of formula, and AddFileInput goes through it and then
 * clears the expression flag. The other helpers turn range texts into settings, list and compare
 * formulae, and make long texts or large projects.
 */
#include "support/formulae.h"

#include <gtest/gtest.h>

#include <utility>

#include "model/integer_settings.h"

CFormula& AddExpression(CProject& project, std::string strName, std::string strExpression,
                        std::int32_t nDataSize, std::int32_t nByteOrder, bool bIncluded) {
    // The project holds its formulae by pointer, so the returned reference stays good when later
    // formulae are added to the list.
    CFormula& formula = *project.GetFormula(project.AddNewFormula());
    formula.m_strName = std::move(strName);
    formula.m_bIsFormula = true;
    formula.m_strExpression = std::move(strExpression);
    formula.m_nDataSize = nDataSize;
    formula.m_nByteOrder = nByteOrder;
    formula.m_bIncluded = bIncluded;
    return formula;
}

CFormula& AddFileInput(CProject& project, std::string strName, std::string strPath,
                       std::int32_t nDataSize, std::int32_t nByteOrder, bool bIncluded) {
    // A file input keeps its path in m_strExpression, so the path travels as the expression until
    // the flag below gives it its meaning.
    CFormula& formula = AddExpression(project, std::move(strName), std::move(strPath), nDataSize,
                                      nByteOrder, bIncluded);
    formula.m_bIsFormula = false;
    return formula;
}

CProjectSettings MakeSettings(int nFormat, const std::string& strOutput,
                              const std::string& strStart, const std::string& strEnd,
                              const std::string& strStep, bool bOverwrite) {
    CProjectSettings settings;
    settings.m_nFormat = nFormat;
    settings.m_strOutputFile = strOutput;
    settings.m_strRangeStart = strStart;
    settings.m_strRangeEnd = strEnd;
    settings.m_strRangeStep = strStep;
    settings.m_bOverwrite = bOverwrite;
    return settings;
}

std::vector<std::uint32_t> Numbers(const CProject& project) {
    std::vector<std::uint32_t> numbers;
    for (const auto& pFormula : project.m_formulas) {
        numbers.push_back(pFormula->m_nId);
    }
    return numbers;
}

void ExpectSameFormula(const CFormula& actual, const CFormula& expected) {
    EXPECT_EQ(actual.m_nId, expected.m_nId);
    EXPECT_EQ(actual.m_strName, expected.m_strName);
    EXPECT_EQ(actual.m_strExpression, expected.m_strExpression);
    EXPECT_EQ(actual.m_strComments, expected.m_strComments);
    EXPECT_EQ(actual.m_strPovString, expected.m_strPovString);
    EXPECT_EQ(actual.m_bIncluded, expected.m_bIncluded);
    EXPECT_EQ(actual.m_bIsFormula, expected.m_bIsFormula);
    EXPECT_EQ(actual.m_nDataSize, expected.m_nDataSize);
    EXPECT_EQ(actual.m_nByteOrder, expected.m_nByteOrder);
    EXPECT_EQ(actual.m_bSigned, expected.m_bSigned);
    EXPECT_EQ(actual.m_nBits, expected.m_nBits);
    EXPECT_EQ(actual.m_eOverflow, expected.m_eOverflow);
    EXPECT_EQ(actual.m_eRounding, expected.m_eRounding);
    // An open input file is state of a run, not a stored field, so this asks for 0 whatever
    // expected holds.
    EXPECT_EQ(actual.m_nInputFile, 0);
}

// With n = 2 and "0" the text is "+(1, +(1, 0))". n must not be negative, as the cast below would
// make a huge count of it.
std::string NestedSums(int n, std::string_view innermost) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "+(1, ";
    }
    text += innermost;
    text.append(static_cast<size_t>(n), ')');
    return text;
}

CProject LargeProject() {
    // A new project already has one formula, so two additions make three.
    CProject project;
    project.AddNewFormula();
    project.AddNewFormula();
    for (int i = 0; i < 3; ++i) {
        project.GetFormula(i)->m_strComments = std::string(3300, static_cast<char>('a' + i));
    }
    return project;
}

// Appends after the formulae already there; rounding changes fastest and signedness slowest.
void AddEveryIntegerChoice(CProject& project, const std::vector<std::int32_t>& bitWidths) {
    for (const CSignednessChoice& signedness : kSignednessChoices) {
        for (const std::int32_t nBits : bitWidths) {
            for (const COverflowChoice& overflow : kOverflowChoices) {
                for (const CRoundingChoice& rounding : kRoundingChoices) {
                    CFormula& formula = *project.GetFormula(project.AddNewFormula());
                    formula.m_bSigned = signedness.bSigned;
                    formula.m_nBits = nBits;
                    formula.m_eOverflow = overflow.eOverflow;
                    formula.m_eRounding = rounding.eRounding;
                }
            }
        }
    }
}
