// The compiled form of a formula against the reference evaluator: for every
// text, X and formula number both must give the same value bits, error flag
// and message. First the texts of the language and function tables, then
// what is and is not compiled, then many texts from a small random grammar.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expr/compiled_formula.h"
#include "support/formulae.h"
#include "test_expr_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Describe(double dValue) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%a", dValue);
    return sz;
}

bool SameValue(double a, double b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Evaluates formula at x both ways, each starting from the same error state,
// and describes every difference; empty when there is none.
std::string Compare(CProject& project, CEvaluator& evaluator, CCompiledFormula& compiled,
                    const CFormula& formula, std::int32_t x, bool bFlagBefore = false) {
    const std::string strBefore = "earlier message";
    project.m_bError = bFlagBefore;
    project.m_strError = strBefore;
    const double dReference = evaluator.Evaluate(formula.m_strExpression, x, formula.m_nId);
    const bool bReferenceError = project.m_bError;
    const std::string strReferenceError = project.m_strError;

    project.m_bError = bFlagBefore;
    project.m_strError = strBefore;
    const double dCompiled = compiled.Evaluate(evaluator, x);

    std::ostringstream difference;
    if (!SameValue(dReference, dCompiled)) {
        difference << " value " << Describe(dCompiled) << " instead of " << Describe(dReference);
    }
    if (project.m_bError != bReferenceError) {
        difference << " flag " << project.m_bError << " instead of " << bReferenceError;
    }
    if (project.m_strError != strReferenceError) {
        difference << " message \"" << project.m_strError << "\" instead of \"" << strReferenceError
                   << '"';
    }
    if (difference.str().empty()) {
        return {};
    }
    return "\"" + formula.m_strExpression + "\" at X = " + std::to_string(x) + " in formula " +
           std::to_string(formula.m_nId) + (compiled.IsCompiled() ? " (compiled):" : ":") +
           difference.str();
}

void AddStub(CProject& project, const FormulaStub& stub) {
    auto pFormula = std::make_unique<CFormula>(stub.nId);
    pFormula->m_strName = stub.pszName;
    pFormula->m_dValue = stub.dValue;
    project.m_formulas.push_back(std::move(pFormula));
}

// The formula being evaluated; it need not be in the project's list.
std::unique_ptr<CFormula> MakeFormula(std::uint32_t nNumber, const std::string& strText) {
    auto pFormula = std::make_unique<CFormula>(nNumber);
    pFormula->m_strExpression = strText;
    return pFormula;
}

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
};

class CompiledTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompiledTable, EvaluatesAsTheReference) {
    const CompareCase& c = GetParam();
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : c.formulae) {
        AddStub(project, stub);
    }
    const CProjectSettings settings = TableSettings();
    CEvaluator evaluator(project, settings);
    const auto pFormula = MakeFormula(c.nNumber, c.pszText);
    CCompiledFormula compiled = CCompiledFormula::Compile(project, settings, *pFormula);

    EXPECT_EQ(Compare(project, evaluator, compiled, *pFormula, c.x), "");
    // A call made with the flag already set leaves the error state alone.
    EXPECT_EQ(Compare(project, evaluator, compiled, *pFormula, c.x, true), "");
}

INSTANTIATE_TEST_SUITE_P(CompiledFormula, CompiledTable, ::testing::ValuesIn(kTableCases));

// Which texts are compiled: those that cannot fail whatever the values, even
// if a function may fail for some X; not those that fail statically.
struct CompileCase {
    std::string strText;
    bool bCompiled;
};

void PrintTo(const CompileCase& c, std::ostream* os) {
    *os << '"' << c.strText.substr(0, 60) << '"';
}

const std::vector<CompileCase> kCompileCases = {
    {"42", true},
    {" -3.5 ", true},
    {".5", true},
    {"-.", true},
    {"-", true},
    {"%x", true},
    {"%XSTEP", true},
    {"%a", true},
    {"%A", true},
    {"*(127, sin(*(%x, /(%pi, 128))))", true},
    {"+(1, 2)", true},
    {"/(1, %x)", true},
    {"sqrt(-(4, %x))", true},
    {"+( 1 ,\t2 , 3,4,5,6,7,8,9, %x )", true},
    {"", false},
    {"1.2.3", false},
    {"12a", false},
    {"%nope", false},
    {"%b", false},  // formula 2 refers to itself
    {"% x", false},
    {"#1", false},
    {"sin (1)", false},
    {"sin(1", false},
    {"+(1),(2)", false},
    {"+(1,(2)", false},
    {"+(1,2,3,4,5,6,7,8,9,10,11)", false},
    {"sin()", false},
    {"log(%x)", false},
    {"+(5)", false},
    {"+(%x, /(1, 0))", true},  // fails at every X, when evaluated
    {"+(%x, 1.2.3)", false},
    {NestedSums(1000, "%x"), true},
    {NestedSums(1001, "%x"), false},
};

class CompiledWhat : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompiledWhat, CompilesOnlyCleanTexts) {
    const CompileCase& c = GetParam();
    CProject project = CProject::MakeEmpty(100);
    AddStub(project, {1, "a", 1.5});
    const CProjectSettings settings = TableSettings();
    CEvaluator evaluator(project, settings);
    const auto pFormula = MakeFormula(2, c.strText);
    CCompiledFormula compiled = CCompiledFormula::Compile(project, settings, *pFormula);
    EXPECT_EQ(compiled.IsCompiled(), c.bCompiled);
    for (std::int32_t x : {-2, 0, 4}) {
        EXPECT_EQ(Compare(project, evaluator, compiled, *pFormula, x), "");
    }
}

INSTANTIATE_TEST_SUITE_P(CompiledFormula, CompiledWhat, ::testing::ValuesIn(kCompileCases));

// A reference is resolved once but its value read at every evaluation, and
// after a failure at one X the next X evaluates normally again.
TEST(CompiledFormula, ReadsReferencedValuesAtEveryEvaluation) {
    CProject project = CProject::MakeEmpty(100);
    AddStub(project, {1, "a", 1.0});
    AddStub(project, {2, "A", 2.0});
    AddStub(project, {3, "b", 0.0});
    const CProjectSettings settings = TableSettings();
    CEvaluator evaluator(project, settings);
    const auto pFormula = MakeFormula(4, "/(%x, %a, %B)");
    CCompiledFormula compiled = CCompiledFormula::Compile(project, settings, *pFormula);
    ASSERT_TRUE(compiled.IsCompiled());
    for (double dValue : {4.0, 0.0, -0.0, kNaN, kInf, -1.0}) {
        SCOPED_TRACE(dValue);
        project.m_formulas[1]->m_dValue = dValue * 3.0;
        project.m_formulas[2]->m_dValue = dValue;
        EXPECT_EQ(Compare(project, evaluator, compiled, *pFormula, 12), "");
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

TEST(CompiledFormula, RandomTextsEvaluateAsTheReference) {
    // Names repeat in another case, one value of each kind; "x" can never be
    // referred to and "later" only from the last number.
    CProject project = CProject::MakeEmpty(100);
    for (const FormulaStub& stub : std::vector<FormulaStub>{{1, "a", 1.5},
                                                            {2, "B", -2.0},
                                                            {3, "c", 0.0},
                                                            {4, "A", -0.0},
                                                            {5, "d", kNaN},
                                                            {6, "e", kInf},
                                                            {7, "x", 99.0},
                                                            {8, "3", 8.0},
                                                            {20, "later", 0.25}}) {
        AddStub(project, stub);
    }
    const CProjectSettings settings = TableSettings();
    CEvaluator evaluator(project, settings);
    CTextGenerator generator(20240611u);
    for (int i = 0; i < 3000; ++i) {
        const std::string strText = generator.Text();
        for (std::uint32_t nNumber : {1u, 4u, 5u, 9u, 21u}) {
            const auto pFormula = MakeFormula(nNumber, strText);
            CCompiledFormula compiled = CCompiledFormula::Compile(project, settings, *pFormula);
            for (std::int32_t x : {-7, 0, 1, 3, 12}) {
                const std::string strDifference =
                    Compare(project, evaluator, compiled, *pFormula, x);
                ASSERT_EQ(strDifference, "");
            }
        }
    }
}

}  // namespace
