#include "expr/evaluator.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "expr/functions.h"
#include "expr/syntax.h"
#include "model/text.h"

// The language has three forms, told apart by the first character of the
// trimmed text T:
//   number     [-]digits-and-points          "0123456789." after an optional '-'
//   reference  '%' word                      X, PI, XMIN, XMAX, XSTEP or a formula name
//   call       name '(' arg {',' arg} ')'    at most 10 arguments, each again a text
// A T that starts with "-(" is a call of '-', not a number.
//
// Every level works on a slice of the caller's text, so a deeply nested text
// is never copied level by level; only a failure copies the text it names.
// Splitting an argument list skips each bracketed part in one step (where its
// ')' is, is found once per text), so a level reads only its own characters
// and a deeply nested text costs time in proportion to its length.

using namespace expr_syntax;

// Where each '(' of a text is closed (FindClosingBrackets), read for slices.
class CEvaluator::CBrackets {
public:
    // close and open are scratch storage kept by the evaluator between calls,
    // so that evaluating a formula at every X allocates nothing here.
    CBrackets(std::string_view whole, std::vector<size_t>& close, std::vector<size_t>& open)
        : m_whole(whole), m_close(close) {
        FindClosingBrackets(whole, close, open);
    }

    // The offset within slice of the ')' that closes the '(' at offset i of
    // slice, or npos when it is not closed within slice.
    size_t CloseOf(std::string_view slice, size_t i) const {
        return CloseWithin(m_close, m_whole, slice, i);
    }

private:
    std::string_view m_whole;
    const std::vector<size_t>& m_close;
};

CEvaluator::CEvaluator(CProject& project, const CProjectSettings& settings)
    : m_project(project), m_settings(settings) {}

double CEvaluator::Evaluate(std::string_view text, std::int32_t x, std::uint32_t nNumber) {
    const CBrackets brackets(text, m_bracketClose, m_bracketOpen);
    return EvaluateAt(text, x, nNumber, 0, brackets);
}

std::string CEvaluator::FilterPrefix(std::string_view text, std::string_view allowed) {
    return std::string(text.substr(0, PrefixLength(text, allowed)));
}

double CEvaluator::EvaluateAt(std::string_view text, std::int32_t x, std::uint32_t nNumber,
                              int nDepth, const CBrackets& brackets) {
    const std::string_view t = TrimView(text);
    if (t.empty()) {
        m_project.ReportError("Missing expression in formula!");
        return 0.0;
    }
    const char c = t[0];
    if (c == '%') {
        return EvaluateReference(t, x, nNumber);
    }
    if (IsDigit(c) || c == '.' || (c == '-' && !(t.size() >= 2 && t[1] == '('))) {
        return EvaluateNumber(t);
    }
    if (kFunctionStartChars.find(c) != std::string_view::npos) {
        return EvaluateCall(t, x, nNumber, nDepth, brackets);
    }
    Fail("Unrecognised character in formula:\n", t);
    return 0.0;
}

// The built-in words come first, so a formula named x, pi, xmin, xmax or
// xstep cannot be referred to. Then every formula with a smaller number
// (unsigned; never the formula itself) whose name matches is a candidate, and
// the last candidate in list order gives the value.
double CEvaluator::EvaluateReference(std::string_view t, std::int32_t x, std::uint32_t nNumber) {
    const std::string r = ToUpperAscii(t.substr(1));
    if (r == "X") {
        return static_cast<double>(x);
    }
    if (r == "PI") {
        return kPi;
    }
    // The range texts are read at every evaluation, as the fields hold them.
    if (r == "XMIN") {
        return static_cast<double>(ConvertRangeText(m_settings.m_strRangeStart));
    }
    if (r == "XMAX") {
        return static_cast<double>(ConvertRangeText(m_settings.m_strRangeEnd));
    }
    if (r == "XSTEP") {
        return static_cast<double>(ConvertRangeText(m_settings.m_strRangeStep));
    }
    const CFormula* pFound = nullptr;
    for (const auto& pFormula : m_project.m_formulas) {
        if (pFormula->m_nId < nNumber && EqualsUpper(pFormula->m_strName, r)) {
            pFound = pFormula.get();
        }
    }
    if (pFound == nullptr) {
        Fail("Reference to either a) an unexisting formula, or b) a later formula:\n", t);
        return 0.0;
    }
    return pFound->m_dValue;
}

// Both checks run and the number is still read and returned: the number text
// N is the leading '-' (if any) and the run of number characters after it,
// and it is read up to a second point.
double CEvaluator::EvaluateNumber(std::string_view t) {
    const size_t nSign = t[0] == '-' ? 1 : 0;
    const std::string_view n = t.substr(0, nSign + PrefixLength(t.substr(nSign), kNumberChars));
    if (n.size() < t.size()) {
        Fail("Invalid character in number:\n", t);
    }
    size_t nPoints = 0;
    for (char c : n) {
        nPoints += c == '.' ? 1 : 0;
    }
    // Every point after the first sets this same message; setting it once is
    // the same and keeps a text of many points linear.
    if (nPoints > 1) {
        Fail("You can only have one decimal point in a this number:\n", t);
    }
    return ParseDecimalPrefix(n);
}

double CEvaluator::EvaluateCall(std::string_view t, std::int32_t x, std::uint32_t nNumber,
                                int nDepth, const CBrackets& brackets) {
    const size_t nName = PrefixLength(t, kFunctionNameChars, true);
    if (nName == t.size() || t[nName] != '(') {
        Fail("Open bracket '(' must follow a function name:\n", t);
        return 0.0;
    }
    if (t.back() != ')') {
        Fail("Close bracket ')' missing:\n", t);
        return 0.0;
    }

    // Split the text between the brackets at the commas outside any inner
    // brackets. The arguments are cut from T itself, so they keep their case.
    const std::string_view a = t.substr(nName + 1, t.size() - nName - 2);
    std::array<std::string_view, kMaxArguments> arguments;
    int nCount = 0;
    if (!a.empty()) {
        // The walk stops once the error flag is set. Only the walk's own
        // messages can set it meanwhile, so it is read once and then follows
        // those messages. Every position visited lies outside all inner
        // brackets: a '(' is skipped together with everything up to its ')',
        // which brings the depth back to 0; a '(' not closed within A keeps
        // the depth above 0 to the end, where nothing more can happen.
        bool bStop = m_project.m_bError;
        size_t nStart = 0;
        for (size_t i = 0; i < a.size() && !bStop; ++i) {
            switch (a[i]) {
                case ',':
                    if (nCount == kMaxArguments - 1) {
                        Fail("Too many parameters in function:\n", t);
                        bStop = true;
                        break;
                    }
                    arguments[nCount++] = a.substr(nStart, i - nStart);
                    nStart = i + 1;
                    break;
                case '(': {
                    const size_t nClose = brackets.CloseOf(a, i);
                    if (nClose == std::string_view::npos) {
                        bStop = true;  // no error at this step
                    } else {
                        i = nClose;
                    }
                    break;
                }
                case ')':
                    // Depth 0 here: this ')' closes more than was opened.
                    Fail("Unexpected close bracket ')' found in argument " +
                             std::to_string(nCount + 1) + ":\n",
                         t);
                    bStop = true;
                    break;
                default:
                    break;
            }
        }
        arguments[nCount++] = a.substr(nStart);
    }
    if (m_project.m_bError) {
        return 0.0;
    }

    // Each nested call is one level of recursion; past the limit the call is
    // refused rather than risking the stack.
    if (nCount > 0 && nDepth >= kMaxDepth) {
        Fail(kTooDeepMessage, t);
        return 0.0;
    }
    std::array<double, kMaxArguments> values{};
    for (int i = 0; i < nCount; ++i) {
        if (m_project.m_bError) {
            break;
        }
        values[i] = EvaluateAt(arguments[i], x, nNumber, nDepth + 1, brackets);
    }
    // A failed argument's message names the innermost text and stays as is.
    if (m_project.m_bError) {
        return 0.0;
    }

    const double dValue = ApplyFunction(ToUpperAscii(t.substr(0, nName)), values.data(), nCount);
    if (m_project.m_bError) {
        m_project.m_strError += '\n';
        m_project.m_strError += t;
        return 0.0;
    }
    return dValue;
}

double CEvaluator::ApplyFunction(std::string_view name, const double* values, int nCount) {
    const CFunction* pFunction = FindFunction(name, nCount);
    if (pFunction == nullptr) {
        m_project.ReportError("The function '" + std::string(name) + "' with " +
                              std::to_string(nCount) + " argumen" + (nCount == 1 ? "t" : "ts") +
                              " in unsupported:");
        return 0.0;
    }
    const CFunctionResult result = pFunction->pfnApply(values, nCount);
    if (result.pszFailure != nullptr) {
        m_project.ReportError(result.pszFailure);
        return 0.0;
    }
    return result.dValue;
}

void CEvaluator::Fail(std::string_view message, std::string_view t) {
    std::string strMessage;
    strMessage.reserve(message.size() + t.size());
    strMessage.append(message);
    strMessage.append(t);
    m_project.ReportError(std::move(strMessage));
}
