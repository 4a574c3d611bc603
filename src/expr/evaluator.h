// Evaluation of one formula text at one X: the text is parsed into its
// program and the program run at that X, reading the formulae's current
// values and reporting through the project's error state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/program.h"
#include "expr/syntax.h"
#include "model/project.h"
#include "model/project_settings.h"

class CEvaluator {
public:
    // Reads the formula list of project and reports through its error state;
    // %xMin, %xMax and %xStep come from the range texts of settings.
    CEvaluator(CProject& project, const CProjectSettings& settings);

    // The value of text at x for the formula numbered nNumber, which decides
    // which formulae a reference may see. On failure sets the project's error
    // state and returns the value the language gives for that failure. With
    // the error flag already set, a call does no work of its own.
    double Evaluate(std::string_view text, std::int32_t x, std::uint32_t nNumber);

    // One built-in function applied to nCount (0 to 10) argument values;
    // name is upper case. Sets the error state on failure.
    double ApplyFunction(std::string_view name, const double* values, int nCount);

    // Whether the project's error flag is set.
    bool HasError() const { return m_project.m_bError; }

    // The longest prefix of text whose characters all occur in allowed.
    static std::string_view FilterPrefix(std::string_view text, std::string_view allowed) {
        return expr_syntax::FilterPrefix(text, allowed);
    }

private:
    CProject& m_project;
    const CProjectSettings& m_settings;
    CProgramStack m_stack;
    std::vector<const double*> m_values;
};
