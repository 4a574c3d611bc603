// The built-in functions of the expression language, held as data: each row
// gives a name, the range of argument counts it accepts and its operation.
#pragma once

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
};

// The row whose name equals name and whose argument range holds nCount, or
// nullptr when no function of that name takes that many arguments.
const CFunction* FindFunction(std::string_view name, int nCount);
