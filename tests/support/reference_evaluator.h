// The evaluation of a formula text written out step by step, as plainly as
// the language is described, for the differential tests only: it copies
// strings freely, splits an argument list by counting brackets character by
// character and recurses for every argument. Nothing in the product uses it.
// The functions themselves come from the product's table (FindFunction),
// whose own tests pin them down.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/functions.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "model/text.h"

// Evaluation follows the text downwards: EvaluateAt trims it, looks at the first character and
// hands over to Reference, Number or Call, and Call comes back to EvaluateAt for its arguments.
// Errors travel through m_bError and m_strError of the project, which this class sets but does not
// clear, so the caller resets them between evaluations. Project and settings are held by reference
// and must outlive the object.
class CReferenceEvaluator {
public:
    CReferenceEvaluator(CProject& project, const CProjectSettings& settings)
        : m_project(project), m_settings(settings) {}

    double Evaluate(const std::string& text, std::int32_t x, std::uint32_t nNumber) {
        return EvaluateAt(text, x, nNumber, 0);
    }

private:
    static constexpr const char* kNumberChars = "0123456789.";
    static constexpr const char* kFunctionStartChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^";
    // Lower case is absent because names are filtered from upper-cased text. Digits and the point
    // may follow in a name but not begin one, since EvaluateAt takes them for a number first.
    static constexpr const char* kFunctionNameChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ!*-_+/^0123456789.";

    static std::string FilterPrefix(const std::string& text, const std::string& allowed) {
        std::string result;
        for (char c : text) {
            if (allowed.find(c) == std::string::npos) {
                break;
            }
            result += c;
        }
        return result;
    }

    static std::string Upper(std::string text) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return text;
    }

    // Returns the value of a failed expression, so that callers can report and return in one
    // statement. A later failure replaces the message of an earlier one.
    double Fail(const std::string& message) {
        m_project.m_bError = true;
        m_project.m_strError = message;
        return 0.0;
    }

    double EvaluateAt(const std::string& text, std::int32_t x, std::uint32_t nNumber, int nDepth) {
        const std::string t = TrimWhiteSpace(text);
        if (t.empty()) {
            return Fail("Missing expression in formula!");
        }
        if (t[0] == '%') {
            return Reference(t, x, nNumber);
        }
        // A minus begins a number unless a bracket follows directly: -5 goes to Number, while -(0,
        // %x) is a call of the function named -.
        if ((t[0] >= '0' && t[0] <= '9') || t[0] == '.' || (t[0] == '-' && t.rfind("-(", 0) != 0)) {
            return Number(t);
        }
        if (std::string(kFunctionStartChars).find(t[0]) != std::string::npos) {
            return Call(t, x, nNumber, nDepth);
        }
        return Fail("Unrecognised character in formula:\n" + t);
    }

    double Reference(const std::string& t, std::int32_t x, std::uint32_t nNumber) {
        const std::string r = Upper(t.substr(1));
        // The built-in names are tested first, so a formula that is named X or PI cannot be
        // reached by a reference.
        if (r == "X") {
            return static_cast<double>(x);
        }
        if (r == "PI") {
            return 3.141592653589793;
        }
        if (r == "XMIN") {
            return ConvertRangeText(m_settings.m_strRangeStart);
        }
        if (r == "XMAX") {
            return ConvertRangeText(m_settings.m_strRangeEnd);
        }
        if (r == "XSTEP") {
            return ConvertRangeText(m_settings.m_strRangeStep);
        }
        bool bFound = false;
        double dValue = 0.0;
        for (const auto& pFormula : m_project.m_formulas) {
            // Earlier means a smaller m_nId, not a place further up the list. The loop runs on
            // after a match, so of several such formulae with one name the last in list order
            // gives the value.
            if (pFormula->m_nId < nNumber && Upper(pFormula->m_strName) == r) {
                bFound = true;
                dValue = pFormula->m_dValue;
            }
        }
        if (!bFound) {
            return Fail("Reference to either a) an unexisting formula, or b) a later formula:\n" +
                        t);
        }
        return dValue;
    }

    double Number(const std::string& t) {
        const std::string n = t[0] == '-' ? "-" + FilterPrefix(t.substr(1), kNumberChars)
                                          : FilterPrefix(t, kNumberChars);
        // Neither error here ends the function: the accepted prefix is still parsed and returned,
        // where Fail would give 0. For 12a that prefix is 12; for 1.2.3a both tests strike and the
        // message about decimal points is the one that stays.
        if (n.size() < t.size()) {
            m_project.m_bError = true;
            m_project.m_strError = "Invalid character in number:\n" + t;
        }
        int nPoints = 0;
        for (char c : n) {
            if (c == '.' && ++nPoints > 1) {
                m_project.m_bError = true;
                m_project.m_strError =
                    "You can only have one decimal point in a this number:\n" + t;
            }
        }
        return ParseDecimalPrefix(n);
    }

    double Call(const std::string& t, std::int32_t x, std::uint32_t nNumber, int nDepth) {
        const std::string u = Upper(t);
        const std::string name = FilterPrefix(u, kFunctionNameChars);
        const size_t nLength = name.size();
        // Upper keeps the length, so nLength, measured in u, also indexes t. The size is tested
        // first because a bare name such as sin has no character at that place.
        if (nLength == t.size() || t[nLength] != '(') {
            return Fail("Open bracket '(' must follow a function name:\n" + t);
        }
        if (t.back() != ')') {
            return Fail("Close bracket ')' missing:\n" + t);
        }
        // For sin(%x) this takes 7 - 3 - 2 = 2 characters, %x. The two tests above have found both
        // brackets, so the subtraction cannot wrap.
        const std::string a = t.substr(nLength + 1, t.size() - nLength - 2);
        std::array<std::string, 10> arguments;
        int nCount = 0;
        if (!a.empty()) {
            int nBrackets = 0;
            size_t nStart = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                // A flag already set on entry ends the scan too; the call then gives 0.0 and the
                // earlier message is kept.
                if (m_project.m_bError) {
                    break;
                }
                if (nBrackets == 0 && a[i] == ',') {
                    // Nine commas fill slots 0 to 8 and the text after the last one goes to slot
                    // 9, so ten arguments fit and the tenth comma is refused.
                    if (nCount == 9) {
                        Fail("Too many parameters in function:\n" + t);
                    } else {
                        arguments[nCount++] = a.substr(nStart, i - nStart);
                        nStart = i + 1;
                    }
                }
                // Commas split at depth zero, so nested calls stay whole. For sin(1)+(2) the text
                // between the outer brackets is 1)+(2, whose first bracket takes the count to -1.
                if (a[i] == '(') {
                    ++nBrackets;
                } else if (a[i] == ')' && --nBrackets < 0) {
                    Fail("Unexpected close bracket ')' found in argument " +
                         std::to_string(nCount + 1) + ":\n" + t);
                }
            }
            arguments[nCount++] = a.substr(nStart);
        }
        if (m_project.m_bError) {
            return 0.0;
        }
        // The nesting limit of the product: a call with arguments below 1000
        // enclosing calls is refused with the text of the call.
        if (nCount > 0 && nDepth >= 1000) {
            return Fail("Formula nested too deeply (more than 1000 calls):\n" + t);
        }
        std::array<double, 10> values{};
        // Arguments are evaluated before the function is looked up, so an error in an argument is
        // reported ahead of an unknown name, and the first failing argument stops the rest.
        for (int i = 0; i < nCount && !m_project.m_bError; ++i) {
            values[i] = EvaluateAt(arguments[i], x, nNumber, nDepth + 1);
        }
        if (m_project.m_bError) {
            return 0.0;
        }
        const CFunction* pFunction = FindFunction(name, nCount);
        if (pFunction == nullptr) {
            return Fail(DescribeUnsupportedCall(name, nCount) + "\n" + t);
        }
        const CFunctionResult result = pFunction->pfnApply(values.data(), nCount);
        if (result.pszFailure != nullptr) {
            return Fail(result.pszFailure + ("\n" + t));
        }
        return result.dValue;
    }

    CProject& m_project;
    const CProjectSettings& m_settings;
};
