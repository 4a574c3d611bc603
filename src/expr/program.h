// A formula's text parsed once into the steps of its evaluation, run over a
// block of X values at a time.
//
// The steps are those of the evaluation of the text, in its order: numbers,
// X, references and calls, each call after its arguments, run on a stack. A
// text that the language rejects becomes a program that fails at the same
// point of that order, with the same message and value: its last step is a
// failure, and nothing after it is kept, since the evaluation never gets
// there. A call whose arguments are all constants is computed while parsing
// when it succeeds; one that fails stays a call and fails where it is reached.
//
// A run computes n lanes (consecutive X values) step by step, each step over
// all lanes, so the dispatch is paid once per block and the calls of one step
// do not wait for each other. Where a step fails at some lane, the evaluation
// of that lane ends there; the later steps are computed only for the lanes
// before it, so the run tells the first failing lane and the step that failed
// there first, exactly as evaluating the lanes one by one would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/functions.h"
#include "expr/lane_memory.h"
#include "expr/name_index.h"
#include "model/project.h"
#include "model/project_settings.h"

// The stack of a run: room for a program's deepest point at n lanes. Kept by
// the caller between runs, so that running allocates nothing once the
// constants of its programs have their lanes.
class CProgramStack {
public:
    // The most constants that get lanes of their own.
    static constexpr std::size_t kMaxConstants = 32;

    void Reserve(std::size_t nHeight, std::size_t nLanes);
    double* Slot(std::size_t nAt) { return m_values.Data() + nAt * m_nStride; }
    const double** Operands() { return m_operands.data(); }
    // A lane of the reserved number of copies of dValue, filled once and
    // kept for the runs after; null once kMaxConstants are kept (the
    // caller then fills a slot).
    const double* ConstantLane(double dValue);

private:
    struct CConstantLane {
        double dValue;
        CLaneMemory<double> lane;
    };

    CLaneMemory<double> m_values;
    std::vector<const double*> m_operands;
    std::vector<CConstantLane> m_constants;
    std::size_t m_nLanes = 0;
    std::size_t m_nStride = 0;  // from one slot to the next
};

// A part of a formula's text: nLength characters from nBegin. A part of no
// characters is a place, such as where a missing bracket belongs.
struct CTextSpan {
    std::size_t nBegin = 0;
    std::size_t nLength = 0;
    bool operator==(const CTextSpan&) const = default;
};

class CProgram {
public:
    // No formula of the list: references see every formula's current value.
    static constexpr std::size_t kNoFormula = std::numeric_limits<std::size_t>::max();

    // What a run reads besides its constants, for its n lanes.
    struct CLanes {
        const double* pX = nullptr;  // X at each lane
        // By list index: the formula's value at each lane, and its value one
        // X earlier (ppEarlier[k][i] is the value at the X before lane i).
        const double* const* ppValues = nullptr;
        const double* const* ppEarlier = nullptr;
    };

    // Parses text as the formula numbered nNumber sees it: a reference names
    // the last formula in project's list with a smaller number (unsigned) and
    // the name; %xMin, %xMax and %xStep take settings' range texts now. With
    // nSelf, the list index of the formula whose text this is, a reference to
    // a formula standing after it in the list reads that formula's value one
    // X earlier, as a run in list order finds it. With pNames, an index of
    // project's list, a reference is found there rather than by walking the
    // list, as a run that parses many texts needs.
    static CProgram Parse(std::string_view text, std::uint32_t nNumber, const CProject& project,
                          const CProjectSettings& settings, std::size_t nSelf = kNoFormula,
                          const CNameIndex* pNames = nullptr);

    // Runs the program at n lanes (n at most the stack's lanes) into out.
    // Returns the first lane at which the evaluation fails, or n; then
    // nFailStep names the step that failed there. Only the lanes before the
    // one returned hold values.
    std::size_t Run(const CLanes& lanes, std::size_t n, double* out, CProgramStack& stack,
                    std::size_t& nFailStep) const;

    // The message that the failure of step nStep puts into the error text.
    std::string DescribeFailure(std::size_t nStep) const;
    // The part of the text (as given to Parse, untrimmed) that the failure of
    // step nStep belongs to: a call that fails (its whole text), a reference
    // to no formula, a number with a bad character or a second point, a
    // character that starts no form, the comma one too many or the ')' that
    // closes too much; or the place where an expression, a '(' or a ')' is
    // missing (the blanks that stand there, if any); for a ')' missing after
    // a call that is complete before the text ends, the text after it.
    CTextSpan GetFailureSpan(std::size_t nStep) const;
    // For a call whose ')' is missing, the '(' of it that has no partner;
    // none for every other failure.
    std::optional<CTextSpan> GetFailureBracket(std::size_t nStep) const;
    // Whether step nStep is the failure of a text the language rejects, which
    // fails wherever it is reached, rather than a call that fails at some X.
    bool IsTextFailure(std::size_t nStep) const;
    // The step of a text the language rejects, where every evaluation ends
    // unless a call before it fails first; none for a text it accepts.
    std::optional<std::size_t> GetTextFailureStep() const;
    // The value an evaluation returns when it fails: the number read, for a
    // number with a bad character or a second point; 0 otherwise.
    double GetFailureValue() const { return m_dFailureValue; }
    // Whether the text is a call whose name and brackets are sound. An
    // evaluation entered with the error flag set stops such a call before
    // its arguments: it returns 0 and leaves the message.
    bool IsCallPastItsBrackets() const { return m_bCallPastBrackets; }
    // Whether it reads some formula's value one X earlier.
    bool ReadsEarlierValues() const { return m_bReadsEarlier; }
    // Whether it reads X.
    bool ReadsX() const;
    // When the whole program is one reference to a formula's value at the
    // same X: that formula's list index.
    std::optional<std::size_t> GetPlainReference() const;
    std::size_t GetStackHeight() const { return m_nStackHeight; }

    // A reference to a formula as the parse met it: the list index of the
    // formula it names, and where it stands in the parsed text (the trimmed
    // text of the expression or argument, from its '%').
    struct CFormulaReference {
        std::size_t nFormula = 0;
        std::size_t nTextBegin = 0;
        std::size_t nTextLength = 0;
        bool operator==(const CFormulaReference&) const = default;
    };
    // The references to formulae that the evaluation reaches, in text order.
    // The built-in words are none, and nothing after the failure of a text
    // that the language rejects is reached, so none stands there.
    std::vector<CFormulaReference> GetFormulaReferences() const;

private:
    enum class Op : std::uint8_t { Constant, X, Value, EarlierValue, Call, Fail };

    struct CStep {
        Op op = Op::Constant;
        std::uint8_t nArgs = 0;                // Call
        std::uint32_t nIndex = 0;              // Value, EarlierValue: list index; Fail: message
        double dValue = 0.0;                   // Constant
        const CFunction* pFunction = nullptr;  // Call
        // Call: the text of the call, for its message; Value, EarlierValue:
        // the text of the reference.
        std::uint32_t nTextBegin = 0;
        std::uint32_t nTextLength = 0;
    };

    class CParser;

    std::string m_strText;
    std::vector<CStep> m_steps;
    std::vector<std::string> m_failures;                      // the messages of Fail steps
    std::vector<std::optional<CTextSpan>> m_failureBrackets;  // by message, as m_failures
    double m_dFailureValue = 0.0;
    bool m_bCallPastBrackets = false;
    bool m_bReadsEarlier = false;
    std::size_t m_nStackHeight = 0;
};
