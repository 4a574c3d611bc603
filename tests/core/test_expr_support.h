// One evaluation case: a text at X in a project holding the given formulae,
// with its expected value and message. Shared by the language and the
// function tables.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expr/evaluator.h"
#include "model/project.h"
#include "model/project_settings.h"

struct FormulaStub {
    std::uint32_t nId;
    const char* pszName;
    double dValue;
};

// Appends a formula with the stub's number, name and current value.
inline void AddStub(CProject& project, const FormulaStub& stub) {
    auto pFormula = std::make_unique<CFormula>(stub.nId);
    pFormula->m_strName = stub.pszName;
    pFormula->m_dValue = stub.dValue;
    project.m_formulas.push_back(std::move(pFormula));
}

struct EvalCase {
    const char* pszText;
    double dExpected;        // NaN: any NaN
    const char* pszMessage;  // nullptr: no error
    std::int32_t x = 0;
    std::vector<FormulaStub> formulae = {};
    std::uint32_t nNumber = 1;  // the number of the formula being evaluated
};

inline void PrintTo(const EvalCase& c, std::ostream* os) {
    *os << '"' << c.pszText << '"';
}

// The range texts every table case sees: start, end and step go through the
// range conversion.
inline CProjectSettings TableSettings() {
    CProjectSettings settings;
    settings.m_strRangeStart = std::string("  -20");
    settings.m_strRangeEnd = std::string("99999999999");
    settings.m_strRangeStep = std::string("5");
    return settings;
}

inline void CheckCase(const EvalCase& c) {
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : c.formulae) {
        AddStub(project, stub);
    }
    // A success must leave the error state as it was.
    project.m_strError = std::string("earlier message");
    const CProjectSettings settings = TableSettings();
    CEvaluator evaluator(project, settings);

    const double dValue = evaluator.Evaluate(c.pszText, c.x, c.nNumber);

    if (std::isnan(c.dExpected)) {
        EXPECT_TRUE(std::isnan(dValue)) << dValue;
    } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(dValue), std::bit_cast<std::uint64_t>(c.dExpected))
            << "got " << dValue << ", expected " << c.dExpected;
    }
    if (c.pszMessage == nullptr) {
        EXPECT_FALSE(project.m_bError);
        EXPECT_EQ(project.m_strError, "earlier message");
    } else {
        EXPECT_TRUE(project.m_bError);
        EXPECT_EQ(project.m_strError, c.pszMessage);
    }
}
