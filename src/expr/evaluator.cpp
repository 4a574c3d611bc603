#include "expr/evaluator.h"

// Parsing costs about as much as one evaluation of the text, and nothing
// evaluates one text at many X through this entry (a run parses each text
// once and runs its program over blocks), so no parsed program is kept.

CEvaluator::CEvaluator(CProject& project, const CProjectSettings& settings)
    : m_project(project), m_settings(settings) {}

double CEvaluator::Evaluate(std::string_view text, std::int32_t x, std::uint32_t nNumber) {
    const CProgram program = CProgram::Parse(text, nNumber, m_project, m_settings);
    if (m_project.m_bError && program.IsCallPastItsBrackets()) {
        return 0.0;
    }
    // One lane; every reference reads the formula's current value.
    m_values.clear();
    for (const auto& pFormula : m_project.m_formulas) {
        m_values.push_back(&pFormula->m_dValue);
    }
    const double dX = static_cast<double>(x);
    const CProgram::CLanes lanes{&dX, m_values.data(), m_values.data()};
    m_stack.Reserve(program.GetStackHeight(), 1);
    double dValue = 0.0;
    std::size_t nFailStep = 0;
    if (program.Run(lanes, 1, &dValue, m_stack, nFailStep) == 0) {
        m_project.ReportError(program.DescribeFailure(nFailStep));
        return program.GetFailureValue();
    }
    return dValue;
}

double CEvaluator::ApplyFunction(std::string_view name, const double* values, int nCount) {
    const CFunction* pFunction = FindFunction(name, nCount);
    if (pFunction == nullptr) {
        m_project.ReportError(DescribeUnsupportedCall(name, nCount));
        return 0.0;
    }
    const CFunctionResult result = pFunction->pfnApply(values, nCount);
    if (result.pszFailure != nullptr) {
        m_project.ReportError(result.pszFailure);
        return 0.0;
    }
    return result.dValue;
}
