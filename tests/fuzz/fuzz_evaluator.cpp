// The evaluator over any text, in a small project read from the input's
// first bytes. Property: every way the product evaluates a text gives what
// the literal evaluation of the language gives (value bits, error flag,
// message): Evaluate at single X, with the error flag clear and already set,
// and the program that a run parses, over a block of X, as any formula of
// the list (formulae after it read one X earlier).
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "expr/functions.h"
#include "fuzz_check.h"
#include "fuzz_time_limit.h"
#include "support/evaluation_compare.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kValues[] = {1.5,  -2.0, 0.0,  -0.0, kNaN,  kInf,  -kInf,  99.0,
                              0.25, 3.0,  -1.0, 2.5,  -kNaN, 1e308, 5e-324, 1.0000001};
constexpr const char* kNames[] = {"a",     "A",  "b",  "c", "x", "3",
                                  "later", "a(", "a)", "d", "B", "pi"};
constexpr std::int32_t kXs[] = {-7, 0, 1, 3, 12, -1, 2147483647, -2147483647 - 1};
constexpr std::size_t kMaxText = 4000;

// Reads the input's first bytes, one at a time, and zeros past them.
void Check(const std::string& strDifference) {
    if (!strDifference.empty()) {
        std::fprintf(stderr, "%s\n", strDifference.c_str());
    }
    FUZZ_CHECK(strDifference.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzBytes bytes(pData, nSize);
    CProject project = CProject::MakeEmpty(100);
    const unsigned nFormulae = bytes.Next() % 7;
    for (unsigned k = 0; k < nFormulae; ++k) {
        const unsigned nId = bytes.Next();
        const unsigned nLook = bytes.Next();
        auto pFormula = std::make_unique<CFormula>(nId == 255 ? 3000000000u : nId % 24 + 1);
        pFormula->m_strName = kNames[nLook % std::size(kNames)];
        pFormula->m_dValue = kValues[nLook / 16 % std::size(kValues)];
        project.m_formulas.push_back(std::move(pFormula));
    }
    const unsigned nNumberByte = bytes.Next();
    const std::uint32_t nNumber = nNumberByte == 255 ? 4000000000u : nNumberByte % 26;
    const unsigned nSelfByte = bytes.Next();
    const std::string strText = bytes.Rest(kMaxText);
    CProjectSettings settings;
    settings.m_strRangeStart = "  -20";
    settings.m_strRangeEnd = "99999999999";
    settings.m_strRangeStep = "5";

    const CInputTimeLimit limit;
    const CFunctionCancelScope cancelScope(limit.Flag());
    std::vector<std::string> differences;
    for (const std::int32_t x : {kXs[nSelfByte % 8], 0, 1}) {
        differences.push_back(Compare(project, settings, strText, nNumber, x));
    }
    differences.push_back(Compare(project, settings, strText, nNumber, 3, true));
    // Lanes whose formulae hold other values: each formula's value, then the
    // others from the pool.
    const std::vector<std::int32_t> xs(std::begin(kXs), std::end(kXs));
    std::vector<std::vector<double>> values;
    std::vector<std::vector<double>> earlier;
    for (std::size_t k = 0; k < project.m_formulas.size(); ++k) {
        values.emplace_back();
        earlier.emplace_back();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            values[k].push_back(i == 0 ? project.m_formulas[k]->m_dValue
                                       : kValues[(k * 5 + i * 3) % std::size(kValues)]);
            earlier[k].push_back(kValues[(k * 7 + i) % std::size(kValues)]);
        }
    }
    const std::size_t nSelf = project.m_formulas.empty() || nSelfByte < 128
                                  ? CProgram::kNoFormula
                                  : nSelfByte % project.m_formulas.size();
    differences.push_back(
        CompareBlock(project, settings, strText, nNumber, nSelf, xs, values, earlier));
    if (limit.Expired()) {
        return 0;  // cut short: nothing to compare
    }
    for (const std::string& strDifference : differences) {
        Check(strDifference);
    }
    return 0;
}
