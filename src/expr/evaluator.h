// Evaluation of formula text for one X. The text is parsed afresh at every
// call; this is the reference behaviour that any faster path must match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.h"
#include "model/project_settings.h"

class CEvaluator {
public:
    // Reads the formula list of project and reports through its error state;
    // %xMin, %xMax and %xStep come from the range texts of settings.
    CEvaluator(CProject& project, const CProjectSettings& settings);

    // The value of text at x for the formula numbered nNumber, which decides
    // which formulae a reference may see. On failure sets the project's error
    // state and returns the value the language gives for that failure.
    double Evaluate(std::string_view text, std::int32_t x, std::uint32_t nNumber);

    // One built-in function applied to nCount (0 to 10) argument values;
    // name is upper case. Sets the error state on failure.
    double ApplyFunction(std::string_view name, const double* values, int nCount);

    // Whether the project's error flag is set.
    bool HasError() const { return m_project.m_bError; }

    // The longest prefix of text whose characters all occur in allowed.
    static std::string FilterPrefix(std::string_view text, std::string_view allowed);

    // Calls nested deeper than this are refused with kTooDeepMessage instead
    // of exhausting the stack.
    static constexpr int kMaxDepth = 1000;
    // Followed by the text of the call that would go deeper.
    static constexpr std::string_view kTooDeepMessage =
        "Formula nested too deeply (more than 1000 calls):\n";

private:
    // Where each '(' of the text given to Evaluate is closed (evaluator.cpp).
    class CBrackets;

    // text is a slice of the text given to Evaluate; nDepth counts the calls
    // around it.
    double EvaluateAt(std::string_view text, std::int32_t x, std::uint32_t nNumber, int nDepth,
                      const CBrackets& brackets);
    double EvaluateReference(std::string_view t, std::int32_t x, std::uint32_t nNumber);
    double EvaluateNumber(std::string_view t);
    double EvaluateCall(std::string_view t, std::int32_t x, std::uint32_t nNumber, int nDepth,
                        const CBrackets& brackets);
    // Sets the error flag and replaces the message with message followed by t.
    void Fail(std::string_view message, std::string_view t);

    CProject& m_project;
    const CProjectSettings& m_settings;
    // Scratch storage of CBrackets, reused from one evaluation to the next.
    std::vector<size_t> m_bracketClose;
    std::vector<size_t> m_bracketOpen;
};
