// The one parser's programs against a literal evaluation of the language
// (support/reference_evaluator.h): for every text, X, formula number and
// error flag the same value bits, error flag and message; over blocks of X
// the same first failing X, message and values before it. First the texts of
// the language and function tables, then many texts from a small random
// grammar.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expr/program.h"
#include "support/evaluation_compare.h"
#include "support/formulae.h"
#include "test_expr_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The texts of the language and function tables with their projects; the
// expected results are those of the reference.
struct CompareCase {
    const char* pszText;
    std::int32_t x = 0;
    std::vector<FormulaStub> formulae = {};
    std::uint32_t nNumber = 1;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << '"' << c.pszText << '"';
}

const std::vector<FormulaStub> kTwo = {{1, "a", 1.5}, {2, "b", 2.5}};

const std::vector<CompareCase> kTableCases = {
    // Numbers.
    {"  42 \t"},
    {"-3.5"},
    {".5"},
    {"5."},
    {"-0"},
    {"-"},
    {"."},
    {"-."},
    {"1.2.3"},
    {"12a"},
    {"1.2.3x"},
    {"- 5"},
    {"-(5, 2)"},
    // References.
    {"%x", -7},
    {"%X", -7},
    {"%pi"},
    {"%xstep"},
    {"%XMin"},
    {"%xMAX"},
    {"% x"},
    {"%x ", 3},
    {"%A", 0, kTwo, 2},
    {"%b", 0, kTwo, 1},
    {"%b", 0, kTwo, 2},
    {"%c", 0, {{1, "c", 10.0}, {2, "c", 20.0}, {3, "d", 0.0}}, 3},
    {"%x", 4, {{1, "x", 99.0}}, 2},
    {"%3", 0, {{1, "3", 8.0}}, 2},
    {"%big", 0, {{3000000000u, "big", 7.0}}, 5},
    {"%big", 0, {{3000000000u, "big", 7.0}}, 4000000000u},
    // Numbers out of order along the list, as a damaged file may hold them:
    // the last formula in the list numbered below the referring one.
    {"%c", 0, {{5, "c", 1.0}, {2, "C", 2.0}, {9, "c", 3.0}, {1, "c", 4.0}, {7, "d", 5.0}}, 6},
    {"%c", 0, {{5, "c", 1.0}, {2, "C", 2.0}, {9, "c", 3.0}, {7, "c", 4.0}, {7, "d", 5.0}}, 6},
    {"%c", 0, {{5, "c", 1.0}, {2, "C", 2.0}, {9, "c", 3.0}, {1, "c", 4.0}}, 1},
    {"%c", 0, {{5, "c", 1.0}, {2, "C", 2.0}, {9, "c", 3.0}, {1, "c", 4.0}}, 10},
    // Forms, calls, brackets and arguments.
    {""},
    {" \t\n\v\f\r"},
    {"#1"},
    {"(1)"},
    {"+(1,(2)"},
    {"SIN(%X)", 1},
    {"sin(%x)", 1},
    {"Sin(%X)", 1},
    {"sin (1)"},
    {"sin"},
    {"s)"},
    {"sin(1"},
    {"-("},
    {"+(*(2,3), -(4, 1))"},
    {"+(1,2,3,4,5,6,7,8,9,10)"},
    {"+(%nope,2,3,4,5,6,7,8,9,10,11)"},
    {"+(1,2,3,4,5,6,7,8,9,10,11))"},
    {"+(1)(,2,3,4,5,6,7,8,9,10,11)"},
    {"+(1),(2)"},
    {"+(1, 2)),(3)"},
    {"sin(1))"},
    {"+(sin(1), (, 2)"},
    {"+(f(1)), 2)"},
    {"+(1,,2)"},
    {"sin( )"},
    {"sin()"},
    {"+(1, log(2))"},
    {"+(1, 12a)"},
    {"+(%Nope, 1.2.3)"},
    {"+(1, /(1,0))"},
    {"  /(1, 0)  "},
    // The functions.
    {"+(1, 2, 3)"},
    {"+(-0, -0)"},
    {"-(10, 3, 2)"},
    {"-(1,2,3,4,5,6,7,8,9,10)"},
    {"*(2, 3, 4)"},
    {"*(!(171), 0)"},
    {"/(100, 5, 2)"},
    {"/(0, 5)"},
    {"/(1, 0)"},
    {"/(1, 2, 0, 4)"},
    {"/(1, -0)"},
    {"/(1, sin(!(171)))"},
    {"^(2, 10)"},
    {"^(-2, 3)"},
    {"^(0, 0)"},
    {"^(9, 0.5)"},
    {"^(2, 2.5)"},
    {"^(-0, 3)"},
    {"^(-0, 2)"},
    {"^(2, 1024)"},
    {"^(-2, 1025)"},
    {"^(sin(!(171)), 5)"},
    {"^(2, -1)"},
    {"^(2, sin(!(171)))"},
    {"^(-1, 2147483647)"},
    {"^(1, !(171))"},
    {"^(2, 99999999999)"},
    {"^(-2, 99999999999)"},
    {"^(-2, 99999999998)"},
    {"^(0.5, 3000000000)"},
    {"^(-1, 3000000001)"},
    {"^(-1, 3000000000)"},
    {"^(-1, !(171))"},
    {"^(-0.5, !(171))"},
    {"^(!(171), 0)"},
    {"!(5)"},
    {"!(5.9)"},
    {"!(1)"},
    {"!(0.5)"},
    {"!(170)"},
    {"!(171)"},
    {"!(99999999999)"},
    {"!(!(171))"},
    {"!(0)"},
    {"!(-3)"},
    {"!(sin(!(171)))"},
    {"sqrt(0)"},
    {"sqrt(2)"},
    {"sqrt(-1)"},
    {"sqrt(sin(!(171)))"},
    {"sin(%pi)"},
    {"sin(!(171))"},
    {"cos(0)"},
    {"tan(0)"},
    {"+(5)"},
    {"-(5)"},
    {"sin(1, 2)"},
    {"^(1, 2, 3)"},
    {"log(2)"},
    // The same with X in place of constants: whether a call fails, and which
    // one fails first, depends on X.
    {"/(1, %x)", 0},
    {"/(1, 2, %x, 4)", 0},
    {"/(1, sin(*(%x, !(171))))", 2},
    {"^(%x, 10)", 2},
    {"^(2, %x)", -1},
    {"^(2, %x)", 3},
    {"^(-0, %x)", 3},
    {"!(%x)", 0},
    {"!(%x)", -3},
    {"!(%x)", 5},
    {"!(*(%x, 171))", 1},
    {"sqrt(%x)", -1},
    {"sqrt(%x)", 2},
    {"+(1, /(%x, %x))", 0},
    {"+(%x, /(1,0))", 1},
    {"+(%nope, /(1, %x))", 0},
    {"+(/(1, %x), sqrt(%x))", 0},
    {"+(sqrt(%x), /(1, %x))", -1},
    {"+(%A, sqrt(%x))", -4, kTwo, 2},
    {"*(127, sin(*(%x, /(%pi, 128))))", 37},
    // Names with brackets and commas, as a project file may hold them: the
    // split, not the names, decides what the arguments are.
    {"+(%a),1)", 0, {{1, "a)", 1.0}, {2, "a", 2.0}}, 3},
    {"+(%a(,1, 2)", 0, {{1, "a(", 1.0}, {2, "a(,1, 2", 5.0}}, 3},
    {"sin(%a(,1)", 0, {{1, "a(", 1.0}, {2, "a(,1", 5.0}}, 3},
    // Values that only a reference can bring, so nothing is computed while
    // parsing: the sum starts from +0, a divisor of -0 or NaN fails.
    {"+(%m, %m)", 0, {{1, "m", -0.0}}, 2},
    {"-(%m, 0)", 0, {{1, "m", -0.0}}, 2},
    {"*(%m, 1, %m)", 0, {{1, "m", -0.0}}, 2},
    {"/(1, %m)", 0, {{1, "m", -0.0}}, 2},
    {"/(%m, 2, %n)", 0, {{1, "m", 1.0}, {2, "n", kNaN}}, 3},
    {"^(%m, %n)", 0, {{1, "m", -2.0}, {2, "n", kNaN}}, 3},
    {"!(%n)", 0, {{1, "m", -2.0}, {2, "n", kNaN}}, 3},
    {"sqrt(%m)", 0, {{1, "m", -0.0}}, 2},
    {"sqrt(%n)", 0, {{1, "n", kNaN}}, 2},
    {"sin(%n)", 0, {{1, "n", kInf}}, 2},
};

class ProgramTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ProgramTable, EvaluatesAsTheReference) {
    const CompareCase& c = GetParam();
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : c.formulae) {
        AddStub(project, stub);
    }
    const CProjectSettings settings = TableSettings();
    EXPECT_EQ(Compare(project, settings, c.pszText, c.nNumber, c.x), "");
    // A call made with the flag already set leaves the error state alone.
    EXPECT_EQ(Compare(project, settings, c.pszText, c.nNumber, c.x, true), "");
    // Over a block whose lanes bring other values, zeros and NaNs among them.
    const std::vector<std::int32_t> xs = {c.x, 0, c.x + 1, -1, c.x};
    std::vector<std::vector<double>> values;
    for (const FormulaStub& stub : c.formulae) {
        values.push_back({stub.dValue, -0.0, 2.0, kNaN, stub.dValue});
    }
    EXPECT_EQ(CompareBlock(project, settings, c.pszText, c.nNumber, CProgram::kNoFormula, xs,
                           values, values),
              "");
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramTable, ::testing::ValuesIn(kTableCases));

// Around the nesting limit, with and without the flag set and with a
// failure before the deep part.
TEST(Program, NestingAroundTheLimitEvaluatesAsTheReference) {
    CProject project = CProject::MakeEmpty(100);
    const CProjectSettings settings = TableSettings();
    for (int n : {999, 1000, 1001, 1002}) {
        for (const std::string& strText :
             {NestedSums(n, "%x"), "+(/(1, %x), " + NestedSums(n, "%x") + ")",
              "sin(" + NestedSums(n, "%x") + ")"}) {
            for (std::int32_t x : {0, 3}) {
                EXPECT_EQ(Compare(project, settings, strText, 1, x), "") << n;
                EXPECT_EQ(Compare(project, settings, strText, 1, x, true), "") << n;
            }
        }
    }
}

// The references to formulae that the parse reaches, each with the text it
// stands on and the formula it names: whole trimmed texts of an expression or
// argument, in text order, none of the built-in words, and none after the
// point where a text the language rejects fails.
TEST(Program, ListsTheReferencesToFormulaeThatTheEvaluationReaches) {
    struct CCase {
        std::string text;
        std::vector<std::pair<std::string, std::size_t>> references;  // text, list index
        std::size_t nSelf = CProgram::kNoFormula;
    };
    const CCase cases[] = {
        {"%Formula_1", {{"%Formula_1", 0}}},
        {" \t%formula_1 \n", {{"%formula_1", 0}}},
        {"+(%Formula_1, %Formula_10)", {{"%Formula_1", 0}, {"%Formula_10", 1}}},
        {"+( %b , *(%B,2), sin(%a))", {{"%b", 2}, {"%B", 2}, {"%a", 4}}},  // the last "a"
        {"+(%x, %pi, %xStep, %b)", {{"%b", 2}}},
        {"-(%b, 1)", {{"%b", 2}}},
        {"+(1,2,3,4,5,6,7,8,9,%b)", {{"%b", 2}}},
        {"+(%b, 1)", {{"%b", 2}}, 0},             // read one X earlier, still a reference
        {"sin(%b, %a)", {{"%b", 2}, {"%a", 4}}},  // both are evaluated before sin fails
        {"nope(%b)", {{"%b", 2}}},
        {"+(%b, 12x, %a)", {{"%b", 2}}},  // the evaluation ends at 12x
        {"+(%b, %nope, %a)", {{"%b", 2}}},
        {"+(%b, sin(), %a)", {{"%b", 2}}},
        {"+(%b%a, 1)", {}},  // one reference, to no formula
        {"% b", {}},
        {"+(%b),(%a)", {}},  // refused before its arguments
        {"sin(%b", {}},
        {"sin (%b)", {}},
        {"+(1,2,3,4,5,6,7,8,9,10,%b)", {}},
        {"+((%b), 1)", {}},
        {"-%b", {}},
        {"+(1, 2)", {}},
        {"", {}},
        {NestedSums(1000, "%b"), {{"%b", 2}}},
        {NestedSums(1001, "%b"), {}},  // refused past the nesting limit
    };
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : std::vector<FormulaStub>{
             {1, "Formula_1", 0}, {2, "Formula_10", 0}, {3, "b", 0}, {4, "a", 0}, {5, "a", 0}}) {
        AddStub(project, stub);
    }
    const CProjectSettings settings = TableSettings();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const CProgram program = CProgram::Parse(c.text, 10, project, settings, c.nSelf);
        std::vector<std::pair<std::string, std::size_t>> found;
        for (const CProgram::CFormulaReference& reference : program.GetFormulaReferences()) {
            found.emplace_back(c.text.substr(reference.nTextBegin, reference.nTextLength),
                               reference.nFormula);
        }
        EXPECT_EQ(found, c.references);
    }
}

// Texts from a small grammar: numbers of every form, references to the
// built-in words and to earlier, later and duplicate-named formulae, calls of
// every function and of unknown ones with 0 to 11 arguments, and stray
// brackets, commas and spaces.
class CTextGenerator {
public:
    explicit CTextGenerator(std::uint32_t nSeed) : m_random(nSeed) {}

    std::string Text() {
        std::string text = Expression(0);
        // Now and then a stray character somewhere, or one taken out.
        const int nMutations = Below(6) == 0 ? 1 + Below(2) : 0;
        for (int i = 0; i < nMutations && !text.empty(); ++i) {
            const size_t nAt = static_cast<size_t>(Below(static_cast<int>(text.size())));
            if (Below(2) == 0) {
                text.erase(nAt, 1);
            } else {
                text.insert(nAt, 1, Pick<char>({'(', ')', ',', ' ', '%', '\t'}));
            }
        }
        return text;
    }

private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    template <typename T>
    T Pick(std::initializer_list<T> items) {
        return items.begin()[Below(static_cast<int>(items.size()))];
    }

    std::string Space() { return Pick<const char*>({"", "", "", " ", "  ", "\t", " \n"}); }

    std::string Number() {
        return Pick<const char*>({"0",   "12",  "-3.5",    ".5",    "5.",  "-",    ".",
                                  "-.",  "-0",  "007",     "1.2.3", "12a", "- 5",  "99999999999",
                                  "0.1", "1e5", "3.14159", "-.25",  "2",   "170.5"});
    }

    std::string Reference() {
        return Pick<const char*>({"%x",  "%X",  "%pi",   "%Pi", "%xMin", "%XMAX", "%xstep",
                                  "%a",  "%A",  "%b",    "%c",  "%d",    "%e",    "%3",
                                  "%x ", "% x", "%nope", "%",   "%xx",   "%later"});
    }

    // The exponent of "^" counts the multiplications, so it is kept small:
    // any base then ends quickly.
    std::string Exponent() {
        return Pick<const char*>({"0", "1", "3", "2.5", "0.5", "-1", "%x", "%a", "%3", "%d",
                                  "sin(%x)", " 2 ", "1.2.3", "%nope", "+(1, 2)", "-(%x, 20)"});
    }

    std::string Oddity() {
        return Pick<const char*>({"", " ", "(1)", "#", "+(1),(2)", "sin(1", "sin (1)", "sin",
                                  "+(1,(2)", ")", "(", ",", "-(", "-( 1, 2)", "s)", "sin()"});
    }

    std::string Expression(int nDepth) {
        const int nKind = Below(nDepth == 0 ? 8 : 10);
        if (nKind < 3 || nDepth >= 4) {
            return Below(12) == 0 ? Oddity() : Below(2) == 0 ? Number() : Reference();
        }
        if (nKind < 5 && nDepth > 0) {
            return Reference();
        }
        return Call(nDepth);
    }

    std::string Call(int nDepth) {
        struct Name {
            const char* pszName;
            int nMin;
            int nMax;
        };
        const Name name = Pick<Name>({{"+", 2, 10},
                                      {"-", 2, 10},
                                      {"*", 2, 10},
                                      {"/", 2, 10},
                                      {"^", 2, 2},
                                      {"!", 1, 1},
                                      {"sin", 1, 1},
                                      {"COS", 1, 1},
                                      {"Tan", 1, 1},
                                      {"sqrt", 1, 1},
                                      {"log", 1, 1},
                                      {"s_2", 1, 1}});
        const int nArgs =
            Below(3) == 0 ? Below(12) : name.nMin + Below(std::min(name.nMax, 4) - name.nMin + 1);
        const bool bPower = name.pszName[0] == '^';
        std::string text = name.pszName;
        text += '(';
        for (int i = 0; i < nArgs; ++i) {
            if (i > 0) {
                text += Space() + ",";
            }
            text += Space() + (bPower && i > 0 ? Exponent() : Expression(nDepth + 1)) + Space();
        }
        text += ')';
        return text;
    }

    std::mt19937 m_random;
};

TEST(Program, RandomTextsEvaluateAsTheReference) {
    // Names repeat in another case, one value of each kind; "x" can never be
    // referred to and "later" only from the last number.
    const std::vector<FormulaStub> stubs = {{1, "a", 1.5},  {2, "B", -2.0}, {3, "c", 0.0},
                                            {4, "A", -0.0}, {5, "d", kNaN}, {6, "e", kInf},
                                            {7, "x", 99.0}, {8, "3", 8.0},  {20, "later", 0.25}};
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : stubs) {
        AddStub(project, stub);
    }
    const CProjectSettings settings = TableSettings();

    // Lanes over which the values of the formulae change, zeros and NaNs
    // among them, so that calls fail at some lanes and not at others.
    const std::vector<std::int32_t> xs = {-7, 0, 1, 3, 12, 0, -1, 2, 5, 0, 7, 4};
    std::mt19937 random(77u);
    const double kPool[] = {1.5, -2.0, 0.0, -0.0, kNaN, kInf, 99.0, 8.0, 0.25, 3.0, -1.0, 2.5};
    const auto draw = [&] { return kPool[std::uniform_int_distribution<int>(0, 11)(random)]; };
    std::vector<std::vector<double>> values(stubs.size(), std::vector<double>(xs.size()));
    std::vector<std::vector<double>> earlier = values;
    for (std::size_t k = 0; k < stubs.size(); ++k) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            values[k][i] = draw();
            earlier[k][i] = draw();
        }
    }

    CTextGenerator generator(20240611u);
    for (int i = 0; i < 3000; ++i) {
        const std::string strText = generator.Text();
        for (std::uint32_t nNumber : {1u, 4u, 5u, 9u, 21u}) {
            for (std::int32_t x : {-7, 0, 1, 3, 12}) {
                ASSERT_EQ(Compare(project, settings, strText, nNumber, x), "");
            }
            ASSERT_EQ(Compare(project, settings, strText, nNumber, 3, true), "");
            // As the formula at list index 2 or 6 of a run: the formulae after
            // it are read one X earlier.
            for (std::size_t nSelf : {CProgram::kNoFormula, std::size_t{2}, std::size_t{6}}) {
                ASSERT_EQ(
                    CompareBlock(project, settings, strText, nNumber, nSelf, xs, values, earlier),
                    "");
            }
        }
    }
}

}  // namespace
