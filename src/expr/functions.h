// The built-in functions of the expression language, held as data: each row
// gives a name, the range of argument counts it accepts, its operation on one
// set of values, the same operation over a block of lanes, and the message of
// its failure.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// What an operation gives: its value, or the message of its failure.
struct CFunctionResult {
    double dValue = 0.0;
    const char* pszFailure = nullptr;  // set when the operation failed
};

struct CFunction {
    std::string_view name;  // upper case, as the evaluator hands it over
    int nMinArgs;
    int nMaxArgs;
    CFunctionResult (*pfnApply)(const double* values, int nCount);
    // The same operation at n lanes: args[k][i] is argument k at lane i, the
    // result goes to out[i] (out may be args[0], no other argument). Returns
    // the first lane at which the operation fails, or n; only the lanes
    // before the one returned hold results. Every lane gives exactly the
    // value bits of pfnApply.
    std::size_t (*pfnApplyBlock)(const double* const* args, int nCount, double* out, std::size_t n);
    // The one message of a failure, or nullptr for an operation that cannot fail.
    const char* pszFailure;
    // The arguments as a writer reads them: "a", "base, exponent", "a, b, ...".
    std::string_view arguments;
};

// Every row, in the order of the Functions help page.
std::span<const CFunction> GetFunctionTable();

// The row whose name equals name and whose argument range holds nCount, or
// nullptr when no function of that name takes that many arguments.
const CFunction* FindFunction(std::string_view name, int nCount);

// The message for a call that no row matches: "The function '+' with 1
// argument in unsupported:".
std::string DescribeUnsupportedCall(std::string_view name, int nCount);

// The long loop of a function (the power loop runs up to 2^31 steps, seconds
// long) ends early on this thread while the flag given here is set, so that
// a cancelled run does not wait for it. What the function gives then is of no
// use: the one who set the flag throws it away. Holds for the lifetime of the
// object, on the thread that made it.
class CFunctionCancelScope {
public:
    explicit CFunctionCancelScope(const std::atomic<bool>* pCancel);
    ~CFunctionCancelScope();
    CFunctionCancelScope(const CFunctionCancelScope&) = delete;
    CFunctionCancelScope& operator=(const CFunctionCancelScope&) = delete;

private:
    const std::atomic<bool>* m_pPrevious;
};
