#include "expr/program.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "expr/syntax.h"
#include "model/text.h"

// The language has three forms, told apart by the first character of the
// trimmed text T:
//   number     [-]digits-and-points          "0123456789." after an optional '-'
//   reference  '%' word                      X, PI, XMIN, XMAX, XSTEP or a formula name
//   call       name '(' arg {',' arg} ')'    at most 10 arguments, each again a text
// A T that starts with "-(" is a call of '-', not a number.
//
// The parser follows the evaluation of a text with the error flag clear: one
// function per form, the checks of each in their order. A check that fails
// whatever the values becomes the last step; where the evaluation would
// recurse into an argument, the parser recurses. Every level works on a slice
// of the text, and splitting an argument list skips each bracketed part in
// one step (where its ')' is, is found once for the whole text), so a level
// reads only its own characters.

using namespace expr_syntax;

void CProgramStack::Reserve(std::size_t nHeight, std::size_t nLanes) {
    const std::size_t nSlots = std::max({nHeight, m_operands.size(), std::size_t{1}});
    if (nLanes > m_nLanes) {
        m_nLanes = nLanes;
        m_constants.clear();
    }
    // Long slots each start a page, as the lanes they are computed from do
    // (lane_memory.h). Short ones are packed closer, a little apart, so that
    // a deep program's stack stays small.
    constexpr std::size_t kSlotGap = 40;
    m_nStride = m_nLanes >= kPageDoubles / 2 ? WholePages(m_nLanes) : m_nLanes + kSlotGap;
    m_operands.resize(nSlots);
    if (m_values.Size() != nSlots * m_nStride) {
        m_values.Assign(nSlots * m_nStride);
    }
}

const double* CProgramStack::ConstantLane(double dValue) {
    for (const CConstantLane& constant : m_constants) {
        // Bit for bit, so that -0 and 0 keep lanes of their own.
        if (std::memcmp(&constant.dValue, &dValue, sizeof dValue) == 0) {
            return constant.lane.Data();
        }
    }
    if (m_constants.size() == kMaxConstants) {
        return nullptr;
    }
    m_constants.emplace_back();
    m_constants.back().dValue = dValue;
    m_constants.back().lane.Assign(m_nLanes, dValue);
    return m_constants.back().lane.Data();
}

class CProgram::CParser {
public:
    CParser(CProgram& program, const CProject& project, const CProjectSettings& settings,
            std::uint32_t nNumber, std::size_t nSelf, const CNameIndex* pNames)
        : m_program(program),
          m_project(project),
          m_settings(settings),
          m_nNumber(nNumber),
          m_nSelf(nSelf),
          m_pNames(pNames),
          m_whole(program.m_strText),
          m_upper(ToUpperAscii(program.m_strText)) {
        std::vector<std::size_t> open;
        FindClosingBrackets(m_whole, m_close, open);
    }

    // Appends the steps of text, a slice of the whole text, nested within
    // nDepth calls. False when they end in a failure that every evaluation
    // reaches unless an earlier step fails first.
    bool Parse(std::string_view text, int nDepth) {
        const std::string_view t = TrimView(text);
        if (t.empty()) {
            // The place of the missing expression: the blanks, if any.
            return Fail("Missing expression in formula!", {}, SpanOf(text));
        }
        const char c = t[0];
        if (c == '%') {
            return ParseReference(t);
        }
        if (IsDigit(c) || c == '.' || (c == '-' && !(t.size() >= 2 && t[1] == '('))) {
            return ParseNumber(t, nDepth);
        }
        if (kFunctionStartChars.find(c) != std::string_view::npos) {
            return ParseCall(t, nDepth);
        }
        return Fail("Unrecognised character in formula:\n", t, SpanOf(t));
    }

private:
    // The built-in words come first, so a formula named x, pi, xmin, xmax or
    // xstep cannot be referred to. Then every formula with a smaller number
    // (unsigned; never the formula itself) whose name matches is a candidate,
    // and the last candidate in list order gives the value. The range texts
    // cannot change while a program is in use, so they are converted here.
    bool ParseReference(std::string_view t) {
        const std::string_view r = Upper(t.substr(1));
        if (r == "X") {
            return Push({.op = Op::X});
        }
        if (r == "PI") {
            return PushConstant(kPi);
        }
        if (r == "XMIN") {
            return PushConstant(ConvertRangeText(m_settings.m_strRangeStart));
        }
        if (r == "XMAX") {
            return PushConstant(ConvertRangeText(m_settings.m_strRangeEnd));
        }
        if (r == "XSTEP") {
            return PushConstant(ConvertRangeText(m_settings.m_strRangeStep));
        }
        const std::size_t nFound = FindFormula(r);
        if (nFound == kNoFormula) {
            return Fail("Reference to either a) an unexisting formula, or b) a later formula:\n", t,
                        SpanOf(t));
        }
        const bool bEarlier = m_nSelf != kNoFormula && nFound > m_nSelf;
        m_program.m_bReadsEarlier = m_program.m_bReadsEarlier || bEarlier;
        return Push({.op = bEarlier ? Op::EarlierValue : Op::Value,
                     .nIndex = static_cast<std::uint32_t>(nFound),
                     .nTextBegin = static_cast<std::uint32_t>(Offset(t)),
                     .nTextLength = static_cast<std::uint32_t>(t.size())});
    }

    std::size_t FindFormula(std::string_view upperName) const {
        if (m_pNames != nullptr) {
            const std::size_t nFound = m_pNames->Find(upperName, m_nNumber);
            return nFound == CNameIndex::kNone ? kNoFormula : nFound;
        }
        std::size_t nFound = kNoFormula;
        const auto& formulas = m_project.m_formulas;
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            if (formulas[k]->m_nId < m_nNumber && EqualsUpper(formulas[k]->m_strName, upperName)) {
                nFound = k;
            }
        }
        return nFound;
    }

    // Both checks run and the number is still read: the number text N is the
    // leading '-' (if any) and the run of number characters after it, read up
    // to a second point. A number that fails still gives that value when it
    // is the whole text.
    bool ParseNumber(std::string_view t, int nDepth) {
        const std::size_t nSign = t[0] == '-' ? 1 : 0;
        const std::string_view n =
            t.substr(0, nSign + FilterPrefix(t.substr(nSign), kNumberChars).size());
        const char* pszMessage = nullptr;
        if (n.size() < t.size()) {
            pszMessage = "Invalid character in number:\n";
        }
        // Every point after the first sets this same message.
        if (std::count(n.begin(), n.end(), '.') > 1) {
            pszMessage = "You can only have one decimal point in a this number:\n";
        }
        const double dValue = ParseDecimalPrefix(n);
        if (pszMessage == nullptr) {
            return PushConstant(dValue);
        }
        if (nDepth == 0) {
            m_program.m_dFailureValue = dValue;
        }
        return Fail(pszMessage, t, SpanOf(t));
    }

    bool ParseCall(std::string_view t, int nDepth) {
        const std::size_t nName = FilterPrefix(Upper(t), kFunctionNameChars).size();
        if (nName == t.size() || t[nName] != '(') {
            // The character that stands where the '(' belongs, or the end.
            return Fail("Open bracket '(' must follow a function name:\n", t,
                        SpanOf(t.substr(nName, 1)));
        }
        if (t.back() != ')') {
            return FailCloseMissing(t, nName);
        }
        if (nDepth == 0) {
            m_program.m_bCallPastBrackets = true;
        }

        std::array<std::string_view, kMaxArguments> arguments;
        int nCount = 0;
        if (!SplitArguments(t, t.substr(nName + 1, t.size() - nName - 2), arguments, nCount)) {
            return false;
        }
        // Each nested call is one level of recursion; past the limit the call
        // is refused rather than risking the stack.
        if (nCount > 0 && nDepth >= kMaxDepth) {
            return Fail(std::string(kTooDeepMessage), t, SpanOf(t));
        }
        const std::size_t nFirst = m_program.m_steps.size();
        for (int i = 0; i < nCount; ++i) {
            if (!Parse(arguments[i], nDepth + 1)) {
                return false;  // the arguments after it are never reached
            }
        }
        const std::string_view name = Upper(t.substr(0, nName));
        const CFunction* pFunction = FindFunction(name, nCount);
        if (pFunction == nullptr) {
            return Fail(DescribeUnsupportedCall(name, nCount) + "\n", t, SpanOf(t));
        }
        if (FoldConstants(*pFunction, nFirst, nCount)) {
            return true;
        }
        return Push({.op = Op::Call,
                     .nArgs = static_cast<std::uint8_t>(nCount),
                     .pFunction = pFunction,
                     .nTextBegin = static_cast<std::uint32_t>(Offset(t)),
                     .nTextLength = static_cast<std::uint32_t>(t.size())});
    }

    // Splits the text a between the brackets of the call t at the commas
    // outside any inner brackets; the arguments keep their case. False when
    // the split fails. Every position visited lies outside all inner
    // brackets: a '(' is skipped together with everything up to its ')',
    // which brings the depth back to 0; a '(' not closed within a keeps the
    // depth above 0 to the end, where the walk stops without an error.
    bool SplitArguments(std::string_view t, std::string_view a,
                        std::array<std::string_view, kMaxArguments>& arguments, int& nCount) {
        if (a.empty()) {
            return true;
        }
        std::size_t nStart = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == ',') {
                if (nCount == kMaxArguments - 1) {
                    // The comma one too many.
                    return Fail("Too many parameters in function:\n", t, SpanOf(a.substr(i, 1)));
                }
                arguments[nCount++] = a.substr(nStart, i - nStart);
                nStart = i + 1;
            } else if (a[i] == '(') {
                const std::size_t nClose = CloseWithin(m_close, m_whole, a, i);
                if (nClose == std::string_view::npos) {
                    break;
                }
                i = nClose;
            } else if (a[i] == ')') {
                // Depth 0 here: this ')' closes more than was opened.
                return Fail("Unexpected close bracket ')' found in argument " +
                                std::to_string(nCount + 1) + ":\n",
                            t, SpanOf(a.substr(i, 1)));
            }
        }
        arguments[nCount++] = a.substr(nStart);
        return true;
    }

    // A call whose arguments are all constants is replaced by its value when
    // it succeeds; the same function on the same values gives the same bits.
    bool FoldConstants(const CFunction& function, std::size_t nFirst, int nCount) {
        std::vector<CStep>& steps = m_program.m_steps;
        if (steps.size() - nFirst != static_cast<std::size_t>(nCount)) {
            return false;
        }
        std::array<double, kMaxArguments> values{};
        for (int i = 0; i < nCount; ++i) {
            if (steps[nFirst + i].op != Op::Constant) {
                return false;
            }
            values[i] = steps[nFirst + i].dValue;
        }
        const CFunctionResult result = function.pfnApply(values.data(), nCount);
        if (result.pszFailure != nullptr) {
            return false;
        }
        steps.resize(nFirst);
        return PushConstant(result.dValue);
    }

    // Where the slice t of the whole text begins in it.
    std::size_t Offset(std::string_view t) const {
        return static_cast<std::size_t>(t.data() - m_whole.data());
    }

    CTextSpan SpanOf(std::string_view t) const { return {Offset(t), t.size()}; }

    // The upper-cased text at the place of the slice t of the whole text.
    std::string_view Upper(std::string_view t) const {
        return std::string_view(m_upper).substr(Offset(t), t.size());
    }

    bool Push(const CStep& step) {
        m_program.m_steps.push_back(step);
        return true;
    }

    bool PushConstant(double dValue) { return Push({.op = Op::Constant, .dValue = dValue}); }

    // The call t, whose '(' stands at nOpen, does not end with ')'. When that
    // '(' is closed before the end, the failure belongs to the text after
    // the complete call ("1" in "sin(%x)1"); otherwise to the place after
    // the text where the ')' belongs, and to that '(', which has no partner.
    bool FailCloseMissing(std::string_view t, std::size_t nOpen) {
        int nDepth = 0;
        for (std::size_t i = nOpen; i < t.size(); ++i) {
            if (t[i] == '(') {
                ++nDepth;
            } else if (t[i] == ')' && --nDepth == 0) {
                std::size_t nAfter = i + 1;
                while (nAfter < t.size() && IsTrimSpace(t[nAfter])) {
                    ++nAfter;
                }
                return Fail("Close bracket ')' missing:\n", t, SpanOf(t.substr(nAfter)));
            }
        }
        return Fail("Close bracket ')' missing:\n", t, SpanOf(t.substr(t.size())),
                    SpanOf(t.substr(nOpen, 1)));
    }

    // Ends the program with a failure whose message is message followed by
    // t, and which belongs to the part span of the whole text (and to the
    // bracket without a partner, when there is one).
    bool Fail(std::string message, std::string_view t, CTextSpan span,
              std::optional<CTextSpan> bracket = std::nullopt) {
        message.append(t);
        m_program.m_failures.push_back(std::move(message));
        m_program.m_failureBrackets.push_back(bracket);
        m_program.m_steps.push_back(
            {.op = Op::Fail,
             .nIndex = static_cast<std::uint32_t>(m_program.m_failures.size() - 1),
             .nTextBegin = static_cast<std::uint32_t>(span.nBegin),
             .nTextLength = static_cast<std::uint32_t>(span.nLength)});
        return false;
    }

    CProgram& m_program;
    const CProject& m_project;
    const CProjectSettings& m_settings;
    std::uint32_t m_nNumber;
    std::size_t m_nSelf;
    const CNameIndex* m_pNames;
    std::string_view m_whole;
    std::string m_upper;
    std::vector<std::size_t> m_close;
};

CProgram CProgram::Parse(std::string_view text, std::uint32_t nNumber, const CProject& project,
                         const CProjectSettings& settings, std::size_t nSelf,
                         const CNameIndex* pNames) {
    CProgram program;
    program.m_strText = std::string(text);
    CParser(program, project, settings, nNumber, nSelf, pNames).Parse(program.m_strText, 0);

    std::size_t nHeight = 0;
    for (const CStep& step : program.m_steps) {
        if (step.op == Op::Call) {
            nHeight -= step.nArgs;
        } else if (step.op == Op::Fail) {
            continue;
        }
        ++nHeight;
        program.m_nStackHeight = std::max(program.m_nStackHeight, nHeight);
    }
    return program;
}

std::size_t CProgram::Run(const CLanes& lanes, std::size_t n, double* out, CProgramStack& stack,
                          std::size_t& nFailStep) const {
    const double** operands = stack.Operands();
    std::size_t nHeight = 0;
    // Lanes from nLimit on have failed: later steps compute only those
    // before, and a later step can only fail at an earlier lane.
    std::size_t nLimit = n;
    // The last step writes straight into out when it computes.
    const std::size_t nLast = m_steps.size() - 1;
    for (std::size_t s = 0; s < m_steps.size() && nLimit > 0; ++s) {
        const CStep& step = m_steps[s];
        switch (step.op) {
            case Op::Constant: {
                const double* pLane = s == nLast ? nullptr : stack.ConstantLane(step.dValue);
                if (pLane == nullptr) {
                    double* pSlot = s == nLast ? out : stack.Slot(nHeight);
                    std::fill(pSlot, pSlot + nLimit, step.dValue);
                    pLane = pSlot;
                }
                operands[nHeight++] = pLane;
                break;
            }
            case Op::X:
                operands[nHeight++] = lanes.pX;
                break;
            case Op::Value:
                operands[nHeight++] = lanes.ppValues[step.nIndex];
                break;
            case Op::EarlierValue:
                operands[nHeight++] = lanes.ppEarlier[step.nIndex];
                break;
            case Op::Call: {
                nHeight -= step.nArgs;
                double* pSlot = s == nLast ? out : stack.Slot(nHeight);
                const std::size_t nGood =
                    step.pFunction->pfnApplyBlock(operands + nHeight, step.nArgs, pSlot, nLimit);
                operands[nHeight++] = pSlot;
                if (nGood < nLimit) {
                    nLimit = nGood;
                    nFailStep = s;
                }
                break;
            }
            case Op::Fail:
                nLimit = 0;
                nFailStep = s;
                break;
        }
    }
    if (nLimit > 0 && operands[0] != out) {
        std::memcpy(out, operands[0], nLimit * sizeof(double));
    }
    return nLimit;
}

bool CProgram::ReadsX() const {
    return std::any_of(m_steps.begin(), m_steps.end(),
                       [](const CStep& step) { return step.op == Op::X; });
}

std::optional<std::size_t> CProgram::GetPlainReference() const {
    if (m_steps.size() == 1 && m_steps[0].op == Op::Value) {
        return m_steps[0].nIndex;
    }
    return std::nullopt;
}

std::vector<CProgram::CFormulaReference> CProgram::GetFormulaReferences() const {
    std::vector<CFormulaReference> references;
    for (const CStep& step : m_steps) {
        if (step.op == Op::Value || step.op == Op::EarlierValue) {
            references.push_back({step.nIndex, step.nTextBegin, step.nTextLength});
        }
    }
    return references;
}

CTextSpan CProgram::GetFailureSpan(std::size_t nStep) const {
    const CStep& step = m_steps[nStep];
    return {step.nTextBegin, step.nTextLength};
}

std::optional<CTextSpan> CProgram::GetFailureBracket(std::size_t nStep) const {
    const CStep& step = m_steps[nStep];
    if (step.op != Op::Fail) {
        return std::nullopt;
    }
    return m_failureBrackets[step.nIndex];
}

bool CProgram::IsTextFailure(std::size_t nStep) const {
    return m_steps[nStep].op == Op::Fail;
}

std::optional<std::size_t> CProgram::GetTextFailureStep() const {
    if (!m_steps.empty() && m_steps.back().op == Op::Fail) {
        return m_steps.size() - 1;
    }
    return std::nullopt;
}

std::string CProgram::DescribeFailure(std::size_t nStep) const {
    const CStep& step = m_steps[nStep];
    if (step.op == Op::Fail) {
        return m_failures[step.nIndex];
    }
    std::string message = step.pFunction->pszFailure;
    message += '\n';
    message.append(m_strText, step.nTextBegin, step.nTextLength);
    return message;
}
