// Evaluations of a text compared with the literal evaluation of the
// language (reference_evaluator.h): the same value bits, error flag and
// message, one X at a time through Evaluate, and over blocks of X through a
// program parsed as a run parses it. The tests of the parser and the fuzz
// target of the evaluator share these; they depend on no test framework.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "expr/name_index.h"
#include "expr/program.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "support/reference_evaluator.h"

inline std::string Describe(double dValue) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%a (bits %016llx)", dValue,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(dValue)));
    return sz;
}

// The same bits: a NaN's sign and payload count, as "%f" of a frame file
// shows the sign.
inline bool SameValue(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct COutcome {
    double dValue;
    bool bError;
    std::string strError;
};

// Describes every difference between two outcomes; empty when there is none.
inline std::string Difference(const COutcome& got, const COutcome& expected) {
    std::ostringstream difference;
    if (!SameValue(got.dValue, expected.dValue)) {
        difference << " value " << Describe(got.dValue) << " instead of "
                   << Describe(expected.dValue);
    }
    if (got.bError != expected.bError) {
        difference << " flag " << got.bError << " instead of " << expected.bError;
    }
    if (got.strError != expected.strError) {
        difference << " message \"" << got.strError << "\" instead of \"" << expected.strError
                   << '"';
    }
    return difference.str();
}

// Evaluates text at x both ways, each starting from the same error state.
inline std::string Compare(CProject& project, const CProjectSettings& settings,
                           const std::string& strText, std::uint32_t nNumber, std::int32_t x,
                           bool bFlagBefore = false) {
    const std::string strBefore = "earlier message";
    project.m_bError = bFlagBefore;
    project.m_strError = strBefore;
    CReferenceEvaluator reference(project, settings);
    const double dExpected = reference.Evaluate(strText, x, nNumber);
    const COutcome expected{dExpected, project.m_bError, project.m_strError};

    project.m_bError = bFlagBefore;
    project.m_strError = strBefore;
    CEvaluator evaluator(project, settings);
    const double dGot = evaluator.Evaluate(strText, x, nNumber);
    const std::string strDifference =
        Difference({dGot, project.m_bError, project.m_strError}, expected);
    if (strDifference.empty()) {
        return {};
    }
    return "\"" + strText + "\" at X = " + std::to_string(x) + " in formula " +
           std::to_string(nNumber) + (bFlagBefore ? " with the flag set:" : ":") + strDifference;
}

// Runs the program of strText, parsed as a run parses it (references found
// through an index of the list), over the lanes xs at once, and the reference
// one X at a time with each formula holding that lane's value: values[k][i],
// or for a formula after nSelf in the list earlier[k][i], its value one X
// before, as a run in list order finds it. The first failing lane, its
// message and value, and every value before it must agree.
inline std::string CompareBlock(CProject& project, const CProjectSettings& settings,
                                const std::string& strText, std::uint32_t nNumber,
                                std::size_t nSelf, const std::vector<std::int32_t>& xs,
                                const std::vector<std::vector<double>>& values,
                                const std::vector<std::vector<double>>& earlier) {
    const CNameIndex names(project);
    const CProgram program = CProgram::Parse(strText, nNumber, project, settings, nSelf, &names);
    std::vector<double> dxs(xs.begin(), xs.end());
    std::vector<const double*> pValues;
    std::vector<const double*> pEarlier;
    for (std::size_t k = 0; k < values.size(); ++k) {
        pValues.push_back(values[k].data());
        pEarlier.push_back(earlier[k].data());
    }
    CProgramStack stack;
    stack.Reserve(program.GetStackHeight(), xs.size());
    std::vector<double> out(xs.size());
    std::size_t nStep = 0;
    const std::size_t nFail = program.Run({dxs.data(), pValues.data(), pEarlier.data()}, xs.size(),
                                          out.data(), stack, nStep);

    for (std::size_t i = 0; i < xs.size(); ++i) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            project.m_formulas[k]->m_dValue =
                nSelf != CProgram::kNoFormula && k > nSelf ? earlier[k][i] : values[k][i];
        }
        project.m_bError = false;
        project.m_strError.clear();
        CReferenceEvaluator reference(project, settings);
        const double dExpected = reference.Evaluate(strText, xs[i], nNumber);
        const COutcome expected{dExpected, project.m_bError, project.m_strError};
        const COutcome got =
            i < nFail ? COutcome{out[i], false, ""}
                      : COutcome{program.GetFailureValue(), true, program.DescribeFailure(nStep)};
        const std::string strDifference = Difference(got, expected);
        if (!strDifference.empty()) {
            return "\"" + strText + "\" in formula " + std::to_string(nNumber) + ", lane " +
                   std::to_string(i) + " (X = " + std::to_string(xs[i]) + "), failing lane " +
                   std::to_string(nFail) + ":" + strDifference;
        }
        if (i >= nFail) {
            break;  // a run ends at its first failure
        }
    }
    return {};
}
