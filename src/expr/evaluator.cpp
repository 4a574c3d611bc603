#include "expr/evaluator.h"

#include <array>
#include <string>
#include <utility>

#include "expr/functions.h"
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

namespace {

constexpr std::string_view kNumberChars = "0123456789.";
constexpr std::string_view kFunctionStartChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^";
constexpr std::string_view kFunctionNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^0123456789.";

constexpr double kPi = 3.141592653589793;
constexpr int kMaxArguments = 10;

char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimView(std::string_view text) {
    size_t nBegin = 0;
    size_t nEnd = text.size();
    while (nBegin < nEnd && IsTrimSpace(text[nBegin])) {
        ++nBegin;
    }
    while (nEnd > nBegin && IsTrimSpace(text[nEnd - 1])) {
        --nEnd;
    }
    return text.substr(nBegin, nEnd - nBegin);
}

// The length of the longest prefix of text whose characters occur in allowed;
// with bUpper the characters are compared after a-z became A-Z.
size_t PrefixLength(std::string_view text, std::string_view allowed, bool bUpper = false) {
    size_t n = 0;
    while (n < text.size() &&
           allowed.find(bUpper ? ToUpper(text[n]) : text[n]) != std::string_view::npos) {
        ++n;
    }
    return n;
}

// Whether name, with a-z turned into A-Z, equals upper.
bool EqualsUpper(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (ToUpper(name[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

CEvaluator::CEvaluator(CProject& project, const CProjectSettings& settings)
    : m_project(project), m_settings(settings) {}

double CEvaluator::Evaluate(std::string_view text, std::int32_t x, std::uint32_t nNumber) {
    return EvaluateAt(text, x, nNumber, 0);
}

std::string CEvaluator::FilterPrefix(std::string_view text, std::string_view allowed) {
    return std::string(text.substr(0, PrefixLength(text, allowed)));
}

double CEvaluator::EvaluateAt(std::string_view text, std::int32_t x, std::uint32_t nNumber,
                              int nDepth) {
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
        return EvaluateCall(t, x, nNumber, nDepth);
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
                                int nDepth) {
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
        int nLevel = 0;
        size_t nStart = 0;
        for (size_t i = 0; i < a.size() && !m_project.m_bError; ++i) {
            const char c = a[i];
            if (nLevel == 0 && c == ',') {
                if (nCount == kMaxArguments - 1) {
                    Fail("Too many parameters in function:\n", t);
                } else {
                    arguments[nCount++] = a.substr(nStart, i - nStart);
                    nStart = i + 1;
                }
            }
            if (c == '(') {
                ++nLevel;
            } else if (c == ')' && --nLevel < 0) {
                Fail("Unexpected close bracket ')' found in argument " +
                         std::to_string(nCount + 1) + ":\n",
                     t);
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
        values[i] = EvaluateAt(arguments[i], x, nNumber, nDepth + 1);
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
