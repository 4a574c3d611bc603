// A formula's expression parsed once, for evaluating it at many X in one
// generation run. It gives exactly what CEvaluator::Evaluate gives for the
// formula's text: the same value bits, error flag and message.
//
// Only a text that cannot fail whatever the values is compiled: every number,
// reference, bracket, argument count and function is checked when compiling.
// Any other text keeps going through the reference evaluator. A compiled text
// can still fail at evaluation time in a function of the table (a divisor of
// zero, say); the compiled evaluation then drops its own result and lets the
// reference evaluate the text at that X, which sets the flag and the message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "expr/functions.h"
#include "model/formula.h"
#include "model/project.h"
#include "model/project_settings.h"

class CCompiledFormula {
public:
    // Not compiled: Evaluate passes an empty text to the reference.
    CCompiledFormula() = default;

    // Parses formula's m_strExpression as seen from formula's number. The
    // formula list, the texts and the range texts must stay as they are for
    // as long as the result is used; references keep pointers to formulae of
    // project and read their m_dValue at every evaluation.
    static CCompiledFormula Compile(const CProject& project, const CProjectSettings& settings,
                                    const CFormula& formula);

    // The value of the formula's text at x; reference must evaluate over the
    // project and settings given to Compile.
    double Evaluate(CEvaluator& reference, std::int32_t x);

    // Whether the text was compiled, rather than left to the reference.
    bool IsCompiled() const { return m_bCompiled; }

private:
    enum class Kind : std::uint8_t { Constant, X, Reference, Call };

    // One step of the evaluation. The nodes are kept in the order the
    // reference evaluates them, each call after its arguments, and run on a
    // stack of values: a call takes its arguments from the top.
    struct CNode {
        Kind kind = Kind::Constant;
        int nArgs = 0;                         // Call
        double dValue = 0.0;                   // Constant
        const CFormula* pFormula = nullptr;    // Reference
        const CFunction* pFunction = nullptr;  // Call
    };

    class CCompiler;

    std::string m_strText;
    std::uint32_t m_nNumber = 0;
    bool m_bCompiled = false;
    std::vector<CNode> m_nodes;
    std::vector<double> m_stack;  // room for the deepest point of the evaluation
};
