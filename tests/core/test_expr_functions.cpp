// The built-in functions, called through the evaluator so that the message
// of a failure shows the call's text after it.
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "expr/functions.h"
#include "test_expr_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// !(171) is infinite, sin of it a NaN: the language has no literal for either.
const std::vector<EvalCase> kFunctionCases = {
    {"+(1, 2, 3)", 6.0, nullptr},
    {"+(-0, -0)", 0.0, nullptr},  // the sum starts from +0.0
    {"-(10, 3, 2)", 5.0, nullptr},
    {"-(1,2,3,4,5,6,7,8,9,10)", -53.0, nullptr},
    {"*(2, 3, 4)", 24.0, nullptr},
    {"*(!(171), 0)", kNaN, nullptr},
    {"/(100, 5, 2)", 10.0, nullptr},
    {"/(0, 5)", 0.0, nullptr},
    {"/(1, 0)", 0.0, "Divide by zero error!\n/(1, 0)"},
    {"/(1, 2, 0, 4)", 0.0, "Divide by zero error!\n/(1, 2, 0, 4)"},
    {"/(1, -0)", 0.0, "Divide by zero error!\n/(1, -0)"},
    {"/(1, sin(!(171)))", 0.0, "Divide by zero error!\n/(1, sin(!(171)))"},
    {"^(2, 10)", 1024.0, nullptr},
    {"^(-2, 3)", -8.0, nullptr},
    {"^(0, 0)", 1.0, nullptr},
    {"^(9, 0.5)", 9.0, nullptr},
    {"^(2, 2.5)", 8.0, nullptr},
    {"^(-0, 3)", -0.0, nullptr},
    {"^(-0, 2)", 0.0, nullptr},
    {"^(2, 1024)", kInf, nullptr},
    {"^(-2, 1025)", -kInf, nullptr},
    {"^(sin(!(171)), 5)", kNaN, nullptr},
    {"^(2, -1)", 0.0, "Power function called with negative indices.\n^(2, -1)"},
    {"^(2, sin(!(171)))", 0.0, "Power function called with negative indices.\n^(2, sin(!(171)))"},
    // Exponents within and beyond the 32-bit counter end at once when the
    // power settles; beyond it the sign follows the parity of the full count.
    {"^(-1, 2147483647)", -1.0, nullptr},
    {"^(1, !(171))", 1.0, nullptr},
    {"^(2, 99999999999)", kInf, nullptr},
    {"^(-2, 99999999999)", -kInf, nullptr},
    {"^(-2, 99999999998)", kInf, nullptr},
    {"^(0.5, 3000000000)", 0.0, nullptr},
    {"^(-1, 3000000001)", -1.0, nullptr},
    {"^(-1, 3000000000)", 1.0, nullptr},
    {"^(-1, !(171))", 1.0, nullptr},
    {"^(-0.5, !(171))", 0.0, nullptr},
    {"^(!(171), 0)", 1.0, nullptr},
    {"!(5)", 120.0, nullptr},
    {"!(5.9)", 120.0, nullptr},
    {"!(1)", 1.0, nullptr},
    {"!(0.5)", 1.0, nullptr},
    {"!(170)", 7.257415615307994e306, nullptr},
    {"!(171)", kInf, nullptr},
    {"!(99999999999)", kInf, nullptr},
    {"!(!(171))", kInf, nullptr},
    {"!(0)", 0.0, "Factorial function called with parameter <= 0.\n!(0)"},
    {"!(-3)", 0.0, "Factorial function called with parameter <= 0.\n!(-3)"},
    {"!(sin(!(171)))", 0.0, "Factorial function called with parameter <= 0.\n!(sin(!(171)))"},
    {"sqrt(0)", 0.0, nullptr},
    {"sqrt(2)", 1.4142135623730951, nullptr},
    {"sqrt(-1)", 0.0, "Square root function called with argument less than zero!\nsqrt(-1)"},
    {"sqrt(sin(!(171)))", 0.0,
     "Square root function called with argument less than zero!\nsqrt(sin(!(171)))"},
    {"sin(%pi)", 1.2246467991473532e-16, nullptr},
    {"sin(!(171))", kNaN, nullptr},
    {"cos(0)", 1.0, nullptr},
    {"tan(0)", 0.0, nullptr},
    // No row with this name and this number of arguments.
    {"+(5)", 0.0, "The function '+' with 1 argument in unsupported:\n+(5)"},
    {"-(5)", 0.0, "The function '-' with 1 argument in unsupported:\n-(5)"},
    {"sin(1, 2)", 0.0, "The function 'SIN' with 2 arguments in unsupported:\nsin(1, 2)"},
    {"^(1, 2, 3)", 0.0, "The function '^' with 3 arguments in unsupported:\n^(1, 2, 3)"},
    {"log(2)", 0.0, "The function 'LOG' with 1 argument in unsupported:\nlog(2)"},
};

class FunctionTable : public ::testing::TestWithParam<EvalCase> {};

TEST_P(FunctionTable, GivesValueAndMessage) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ApplyFunction, FunctionTable, ::testing::ValuesIn(kFunctionCases));

// "^" is defined as repeated multiplication; a library power function or
// squaring would round differently for most of these.
TEST(Power, MatchesRepeatedMultiplicationBitForBit) {
    CProject project;
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    for (double dBase : {1.1, -1.1, 0.9999, -3.7, 1e-5, -0.3}) {
        for (double dExponent : {0.0, 1.0, 2.0, 7.5, 100.0, 1000.0, 5000.0}) {
            double dExpected = 1.0;
            for (int i = 0; i < dExponent; ++i) {
                dExpected *= dBase;
            }
            const double values[] = {dBase, dExponent};
            const double dValue = evaluator.ApplyFunction("^", values, 2);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(dValue), std::bit_cast<std::uint64_t>(dExpected))
                << dBase << " ^ " << dExponent << ": " << dValue << " vs " << dExpected;
        }
    }
    EXPECT_FALSE(project.m_bError);
}

// Sums and products over a block give every lane the bits of the call on
// that lane's values: of two NaNs the first argument's, whatever their
// signs, -0 turned to 0 at the start of a sum. The lanes are more than a
// pair and odd in number, and the block is also computed into its first
// argument's own lanes.
TEST(BlockArithmetic, EveryLaneHasTheBitsOfTheCall) {
    const double kNegativeNaN = -kNaN;
    const double pool[] = {kNaN, kNegativeNaN, 1.5, -0.0, kInf, -3.0};
    constexpr std::size_t kPool = std::size(pool);
    for (const char* pszName : {"+", "*"}) {
        for (int nCount : {2, 3}) {
            const CFunction* pFunction = FindFunction(pszName, nCount);
            ASSERT_NE(pFunction, nullptr);
            // Every combination of the pool in the first two arguments, the
            // third taking the pool in turn.
            std::vector<std::vector<double>> args(3);
            for (std::size_t i = 0; i < kPool * kPool + 1; ++i) {
                args[0].push_back(pool[i % kPool]);
                args[1].push_back(pool[(i / kPool) % kPool]);
                args[2].push_back(pool[(i + 1) % kPool]);
            }
            const std::size_t n = args[0].size();
            for (bool bInPlace : {false, true}) {
                std::vector<double> first = args[0];
                std::vector<double> out(n);
                const double* lanes[] = {first.data(), args[1].data(), args[2].data()};
                double* pOut = bInPlace ? first.data() : out.data();
                ASSERT_EQ(pFunction->pfnApplyBlock(lanes, nCount, pOut, n), n);
                for (std::size_t i = 0; i < n; ++i) {
                    const double values[] = {args[0][i], args[1][i], args[2][i]};
                    const CFunctionResult expected = pFunction->pfnApply(values, nCount);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(pOut[i]),
                              std::bit_cast<std::uint64_t>(expected.dValue))
                        << pszName << " of " << nCount << " at lane " << i
                        << (bInPlace ? " in place" : "");
                }
            }
        }
    }
}

}  // namespace
