// The expression language: the three forms, references, argument splitting
// and the messages, as one table; then the range texts, the nesting limit and
// the independence from the process locale.
#include <clocale>
#include <cstring>
#include <string>

#include "model/text.h"
#include "support/formulae.h"
#include "test_expr_support.h"

namespace {

constexpr double kPi = 3.141592653589793;

const std::vector<EvalCase> kLanguageCases = {
    // Numbers.
    {"  42 \t", 42.0, nullptr},
    {"-3.5", -3.5, nullptr},
    {".5", 0.5, nullptr},
    {"5.", 5.0, nullptr},
    {"-0", -0.0, nullptr},
    {"-", 0.0, nullptr},
    {".", 0.0, nullptr},
    {"-.", 0.0, nullptr},
    {"1.2.3", 1.2, "You can only have one decimal point in a this number:\n1.2.3"},
    {"12a", 12.0, "Invalid character in number:\n12a"},
    {"1.2.3x", 1.2, "You can only have one decimal point in a this number:\n1.2.3x"},
    {"- 5", 0.0, "Invalid character in number:\n- 5"},
    {"-(5, 2)", 3.0, nullptr},
    // Built-in references; the range texts are "  -20", "99999999999", "5".
    {"%x", -7.0, nullptr, -7},
    {"%X", -7.0, nullptr, -7},
    {"%pi", kPi, nullptr},
    {"%xstep", 5.0, nullptr},
    {"%XMin", -20.0, nullptr},
    {"%xMAX", 2147483647.0, nullptr},
    {"% x", 0.0, "Reference to either a) an unexisting formula, or b) a later formula:\n% x"},
    {"%x ", 3.0, nullptr, 3},
    // References to formulae: only smaller numbers, any case, the last match.
    {"%A", 1.5, nullptr, 0, {{1, "a", 1.5}, {2, "b", 2.5}}, 2},
    {"%b",
     0.0,
     "Reference to either a) an unexisting formula, or b) a later formula:\n%b",
     0,
     {{1, "a", 1.5}, {2, "b", 2.5}},
     1},
    {"%b",
     0.0,
     "Reference to either a) an unexisting formula, or b) a later formula:\n%b",
     0,
     {{1, "a", 1.5}, {2, "b", 2.5}},
     2},
    {"%c", 20.0, nullptr, 0, {{1, "c", 10.0}, {2, "c", 20.0}, {3, "d", 0.0}}, 3},
    {"%x", 4.0, nullptr, 4, {{1, "x", 99.0}}, 2},
    {"%3", 8.0, nullptr, 0, {{1, "3", 8.0}}, 2},
    // Numbers compare unsigned: 3000000000 is above 5, not a negative number.
    {"%big",
     0.0,
     "Reference to either a) an unexisting formula, or b) a later formula:\n%big",
     0,
     {{3000000000u, "big", 7.0}},
     5},
    {"%big", 7.0, nullptr, 0, {{3000000000u, "big", 7.0}}, 4000000000u},
    // The form by the first character.
    {"", 0.0, "Missing expression in formula!"},
    {" \t\n\v\f\r", 0.0, "Missing expression in formula!"},
    {"#1", 0.0, "Unrecognised character in formula:\n#1"},
    {"(1)", 0.0, "Unrecognised character in formula:\n(1)"},
    {"+(1,(2)", 0.0, "Unrecognised character in formula:\n(2"},
    // Calls: name, brackets, arguments.
    {"SIN(%X)", 0.8414709848078965, nullptr, 1},
    {"sin(%x)", 0.8414709848078965, nullptr, 1},
    {"Sin(%X)", 0.8414709848078965, nullptr, 1},
    {"sin (1)", 0.0, "Open bracket '(' must follow a function name:\nsin (1)"},
    {"sin", 0.0, "Open bracket '(' must follow a function name:\nsin"},
    {"s)", 0.0, "Open bracket '(' must follow a function name:\ns)"},
    {"sin(1", 0.0, "Close bracket ')' missing:\nsin(1"},
    {"-(", 0.0, "Close bracket ')' missing:\n-("},
    {"+(*(2,3), -(4, 1))", 9.0, nullptr},
    {"+(1,2,3,4,5,6,7,8,9,10)", 55.0, nullptr},
    // The tenth comma fails before any argument is evaluated (else the
    // reference message would show).
    {"+(%nope,2,3,4,5,6,7,8,9,10,11)", 0.0,
     "Too many parameters in function:\n+(%nope,2,3,4,5,6,7,8,9,10,11)"},
    // The walk stops at its first error: going on would find the ')' after
    // the tenth comma, or the ten commas after the stray ')'.
    {"+(1,2,3,4,5,6,7,8,9,10,11))", 0.0,
     "Too many parameters in function:\n+(1,2,3,4,5,6,7,8,9,10,11))"},
    {"+(1)(,2,3,4,5,6,7,8,9,10,11)", 0.0,
     "Unexpected close bracket ')' found in argument 1:\n+(1)(,2,3,4,5,6,7,8,9,10,11)"},
    {"+(1),(2)", 0.0, "Unexpected close bracket ')' found in argument 1:\n+(1),(2)"},
    {"+(1, 2)),(3)", 0.0, "Unexpected close bracket ')' found in argument 2:\n+(1, 2)),(3)"},
    {"sin(1))", 0.0, "Unexpected close bracket ')' found in argument 1:\nsin(1))"},
    // Bracketed parts hide their commas and brackets from the split.
    {"+(sin(1), (, 2)", 0.0, "Unrecognised character in formula:\n(, 2"},
    {"+(f(1)), 2)", 0.0, "Unexpected close bracket ')' found in argument 1:\n+(f(1)), 2)"},
    {"+(1,,2)", 0.0, "Missing expression in formula!"},
    {"sin( )", 0.0, "Missing expression in formula!"},
    {"sin()", 0.0, "The function 'SIN' with 0 arguments in unsupported:\nsin()"},
    // An argument's message passes up unchanged; the first failing argument
    // stops the call, and arguments keep their case in messages.
    {"+(1, log(2))", 0.0, "The function 'LOG' with 1 argument in unsupported:\nlog(2)"},
    {"+(1, 12a)", 0.0, "Invalid character in number:\n12a"},
    {"+(%Nope, 1.2.3)", 0.0,
     "Reference to either a) an unexisting formula, or b) a later formula:\n%Nope"},
    {"+(1, /(1,0))", 0.0, "Divide by zero error!\n/(1,0)"},
    {"  /(1, 0)  ", 0.0, "Divide by zero error!\n/(1, 0)"},
};

class LanguageTable : public ::testing::TestWithParam<EvalCase> {};

TEST_P(LanguageTable, GivesValueAndMessage) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Evaluate, LanguageTable, ::testing::ValuesIn(kLanguageCases));

// A call made while the flag is already set does no work of its own: no
// split, no argument and no function reports anything.
TEST(Evaluate, ACallMadeWithTheFlagSetLeavesTheMessage) {
    for (const char* pszText : {"/(1, 0)", "+(%nope, 1)", "+(1),(2)", "sin()", "+(1,2)"}) {
        SCOPED_TRACE(pszText);
        CProject project;
        const CProjectSettings settings;
        CEvaluator evaluator(project, settings);
        project.m_bError = true;
        project.m_strError = "earlier message";
        EXPECT_EQ(evaluator.Evaluate(pszText, 0, 1), 0.0);
        EXPECT_TRUE(project.m_bError);
        EXPECT_EQ(project.m_strError, "earlier message");
    }
}

TEST(FilterPrefix, KeepsTheLongestAllowedPrefix) {
    EXPECT_EQ(CEvaluator::FilterPrefix("12.5x7", "0123456789."), "12.5");
    EXPECT_EQ(CEvaluator::FilterPrefix("x12", "0123456789."), "");
    EXPECT_EQ(CEvaluator::FilterPrefix("", "abc"), "");
    EXPECT_EQ(CEvaluator::FilterPrefix("abc", ""), "");
    EXPECT_EQ(CEvaluator::FilterPrefix("abc", "cba"), "abc");
}

TEST(Evaluate, ReadsTheRangeTextsAtEveryEvaluation) {
    CProject project;
    CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    settings.m_strRangeStep = "12abc";
    EXPECT_EQ(evaluator.Evaluate("%xStep", 0, 1), 12.0);
    settings.m_strRangeStep = "-99999999999";
    EXPECT_EQ(evaluator.Evaluate("%xStep", 0, 1), -2147483648.0);
    settings.m_strRangeStart = "abc";
    EXPECT_EQ(evaluator.Evaluate("%xmin", 0, 1), 0.0);
    EXPECT_FALSE(project.m_bError);
}

std::string NestedSines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "sin(";
    }
    text += "1";
    text.append(static_cast<size_t>(n), ')');
    return text;
}

constexpr const char* kTooDeep = "Formula nested too deeply (more than 1000 calls):\n";

TEST(Nesting, AThousandNestedCallsEvaluate) {
    CProject project;
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    EXPECT_EQ(evaluator.Evaluate(NestedSums(1000), 0, 1), 1000.0);
    EXPECT_FALSE(project.m_bError) << project.m_strError;
}

TEST(Nesting, TheThousandAndFirstCallIsRefusedWithItsText) {
    CProject project;
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    EXPECT_EQ(evaluator.Evaluate(NestedSums(1001), 0, 1), 0.0);
    EXPECT_TRUE(project.m_bError);
    EXPECT_EQ(project.m_strError, std::string(kTooDeep) + "+(1, 0)");
}

TEST(Nesting, AHundredThousandNestedCallsAreRefused) {
    CProject project;
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    EXPECT_EQ(evaluator.Evaluate(NestedSines(100000), 0, 1), 0.0);
    EXPECT_TRUE(project.m_bError);
    // The message names the text at the level that went too deep (compared
    // as a whole so that a failure does not print half a megabyte).
    EXPECT_TRUE(project.m_strError == std::string(kTooDeep) + NestedSines(99000));
}

// Switches the process to a locale for the lifetime of the guard.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* pszName) : m_strSaved(std::setlocale(LC_ALL, nullptr)) {
        m_bActive = std::setlocale(LC_ALL, pszName) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_strSaved.c_str()); }
    bool IsActive() const { return m_bActive; }

private:
    std::string m_strSaved;
    bool m_bActive = false;
};

TEST(Locale, NumbersIgnoreADecimalCommaLocale) {
    LocaleGuard guard("de_DE.UTF-8");
    if (!guard.IsActive()) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/common.sh generates it "
                        "when run as root)";
    }
    // The locale really uses a decimal comma, so the checks below mean something.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    CProject project;
    const CProjectSettings settings;
    CEvaluator evaluator(project, settings);
    EXPECT_EQ(evaluator.Evaluate("1.5", 0, 1), 1.5);
    EXPECT_EQ(evaluator.Evaluate("/(3, 2.0)", 0, 1), 1.5);
    EXPECT_FALSE(project.m_bError) << project.m_strError;
    EXPECT_EQ(FormatFixed(2.0), "2.000000");
    EXPECT_EQ(FormatFixed(-1.25), "-1.250000");
}

}  // namespace
