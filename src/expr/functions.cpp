#include "expr/functions.h"

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#define SERIVOX_ORDERED_LANES 1
#endif

// All arithmetic here is plain IEEE double arithmetic: every intermediate
// value is rounded to a double, so a chain that overflows or underflows on
// the way stays infinite or zero even if later steps would have brought it
// back into range. (The wider exponent range that some platforms give
// intermediate results is deliberately not reproduced.) Overflow and undefined
// operations give infinities and NaNs silently; only the failures below are
// reported.
//
// The block forms do per lane exactly the operations of the scalar forms, in
// the same order: the sum of a lane starts from 0.0 and adds the arguments
// from the first, and so on. They only arrange the loops so that the lanes of
// one argument are taken together (the first two in one pass).

namespace {

constexpr const char* kDivideByZero = "Divide by zero error!";
constexpr const char* kNegativeIndices = "Power function called with negative indices.";
constexpr const char* kFactorialDomain = "Factorial function called with parameter <= 0.";
constexpr const char* kSquareRootDomain =
    "Square root function called with argument less than zero!";

// The loops of "^" and "!" count with a signed 32-bit counter.
constexpr std::int64_t kCounterLimit = 2147483647;
// The power loop looks at the cancel flag once per this many steps (about a
// millisecond).
constexpr std::int64_t kStepsPerCancelCheck = 1 << 20;

thread_local const std::atomic<bool>* t_pCancel = nullptr;

bool IsCancelled() {
    return t_pCancel != nullptr && t_pCancel->load(std::memory_order_relaxed);
}

CFunctionResult Value(double d) {
    return {d, nullptr};
}
CFunctionResult Failure(const char* pszMessage) {
    return {0.0, pszMessage};
}

// A sum or a product of two NaNs is the first of them, as the processor
// gives it for the operands in the written order: the compiler may swap the
// operands of an addition or a multiplication, which changes nothing else,
// but a NaN's sign shows in the output ("-nan" in a frame). With one NaN or
// none, either order gives the same.
// (Computed first, so that the loops make vector code of the choice.)
double Add(double a, double b) {
    const double sum = a + b;
    return std::isnan(a) ? a : sum;
}

double Multiply(double a, double b) {
    const double product = a * b;
    return std::isnan(a) ? a : product;
}

CFunctionResult Sum(const double* values, int nCount) {
    double d = 0.0;
    for (int i = 0; i < nCount; ++i) {
        d = Add(d, values[i]);
    }
    return Value(d);
}

// Two lanes at a time, the processor's own way: of two NaNs an addition or
// a multiplication gives its first operand's (made quiet), and where only
// one operand is NaN, that one. Every NaN that a value can be is quiet
// already (none is ever read, and arithmetic makes only quiet ones), so
// this is Add and Multiply of each lane without the choice between the
// operand and the result. Written as the instruction itself, so that the
// compiler keeps the operands in their order.
#if defined(SERIVOX_ORDERED_LANES)
__m128d AddLanes(__m128d a, __m128d b) {
    __asm__("addpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
__m128d MultiplyLanes(__m128d a, __m128d b) {
    __asm__("mulpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
#endif

// out[i] = op(a[i], b[i]) for every lane; out may be a. The lanes the pairs
// leave over, or all of them without the processor's pairs, go one by one.
template <double (*pfnScalar)(double, double)
#if defined(SERIVOX_ORDERED_LANES)
              ,
          __m128d (*pfnPair)(__m128d, __m128d)
#endif
          >
void CombineLanes(const double* a, const double* b, double* out, std::size_t n) {
    std::size_t i = 0;
#if defined(SERIVOX_ORDERED_LANES)
    for (; i + 2 <= n; i += 2) {
        _mm_storeu_pd(out + i, pfnPair(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
    }
#endif
    for (; i < n; ++i) {
        out[i] = pfnScalar(a[i], b[i]);
    }
}

// The first step of a sum, which starts from 0.0: -0 becomes 0, a NaN
// stays as it is.
double AddToZero(double a, double b) {
    return Add(0.0 + a, b);
}

#if defined(SERIVOX_ORDERED_LANES)
__m128d AddPairToZero(__m128d a, __m128d b) {
    return AddLanes(AddLanes(_mm_setzero_pd(), a), b);
}
constexpr auto StartSum = &CombineLanes<&AddToZero, &AddPairToZero>;
constexpr auto AddEach = &CombineLanes<&Add, &AddLanes>;
constexpr auto MultiplyEach = &CombineLanes<&Multiply, &MultiplyLanes>;
#else
constexpr auto StartSum = &CombineLanes<&AddToZero>;
constexpr auto AddEach = &CombineLanes<&Add>;
constexpr auto MultiplyEach = &CombineLanes<&Multiply>;
#endif

std::size_t SumBlock(const double* const* args, int nCount, double* out, std::size_t n) {
    StartSum(args[0], args[1], out, n);
    for (int k = 2; k < nCount; ++k) {
        AddEach(out, args[k], out, n);
    }
    return n;
}

CFunctionResult Difference(const double* values, int nCount) {
    double d = values[0];
    for (int i = 1; i < nCount; ++i) {
        d -= values[i];
    }
    return Value(d);
}

std::size_t DifferenceBlock(const double* const* args, int nCount, double* out, std::size_t n) {
    const double* a0 = args[0];
    const double* a1 = args[1];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = a0[i] - a1[i];
    }
    for (int k = 2; k < nCount; ++k) {
        const double* a = args[k];
        for (std::size_t i = 0; i < n; ++i) {
            out[i] -= a[i];
        }
    }
    return n;
}

CFunctionResult Product(const double* values, int nCount) {
    double d = values[0];
    for (int i = 1; i < nCount; ++i) {
        d = Multiply(d, values[i]);
    }
    return Value(d);
}

std::size_t ProductBlock(const double* const* args, int nCount, double* out, std::size_t n) {
    MultiplyEach(args[0], args[1], out, n);
    for (int k = 2; k < nCount; ++k) {
        MultiplyEach(out, args[k], out, n);
    }
    return n;
}

bool IsZeroOrNaN(double d) {
    return d == 0.0 || std::isnan(d);
}

CFunctionResult Quotient(const double* values, int nCount) {
    double d = values[0];
    for (int i = 1; i < nCount; ++i) {
        if (IsZeroOrNaN(values[i])) {
            return Failure(kDivideByZero);
        }
        d /= values[i];
    }
    return Value(d);
}

// A lane fails when any of its divisors is zero or NaN; the lanes before the
// first such lane are divided as the scalar form divides.
std::size_t QuotientBlock(const double* const* args, int nCount, double* out, std::size_t n) {
    std::size_t nGood = n;
    for (int k = 1; k < nCount; ++k) {
        const double* a = args[k];
        for (std::size_t i = 0; i < nGood; ++i) {
            if (IsZeroOrNaN(a[i])) {
                nGood = i;
                break;
            }
        }
    }
    const double* a0 = args[0];
    const double* a1 = args[1];
    for (std::size_t i = 0; i < nGood; ++i) {
        out[i] = a0[i] / a1[i];
    }
    for (int k = 2; k < nCount; ++k) {
        const double* a = args[k];
        for (std::size_t i = 0; i < nGood; ++i) {
            out[i] /= a[i];
        }
    }
    return nGood;
}

// Base to the power of the smallest whole number not below the exponent, by
// repeated multiplication (a fractional exponent counts as the next whole
// number: 2.5 gives three multiplications). No library power function and no
// squaring is used, since neither rounds like the repeated product.
//
// Ending quickly for any exponent:
// - Rounding to nearest is symmetric in sign, so the powers of a negative
//   base are the powers of its magnitude with the sign of the count's parity.
//   The loop runs on the magnitude and the sign is applied at the end.
// - The loop stops once the running value can no longer change: it is NaN, or
//   a further multiplication gives the same value (0, infinity, a base of
//   magnitude 1, or a value that rounds back to itself).
// - The counter is a signed 32-bit number. For an exponent beyond its limit
//   2147483647 (an infinite one included) the result is that of the full
//   count whenever the running value settles within 2147483647
//   multiplications, with the sign taken from the parity of the full count
//   (an infinite exponent counts as even): 2 and 0.5 give infinity and 0, -1
//   gives 1 or -1. A base so close to magnitude 1 that its powers neither
//   settle nor overflow within that many multiplications (1.0000001, say)
//   stops at the counter's limit: the magnitude is that of its 2147483647th
//   power, the sign still that of the full count. That is also the longest
//   this loop runs, about three seconds, unless a cancelled run ends it.
CFunctionResult Power(const double* values, int /*nCount*/) {
    const double dBase = values[0];
    const double dExponent = values[1];
    if (dExponent < 0.0 || std::isnan(dExponent)) {
        return Failure(kNegativeIndices);
    }
    const double dCount = std::ceil(dExponent);  // infinite stays infinite
    const bool bOdd = std::isfinite(dCount) && std::fmod(dCount, 2.0) != 0.0;
    const std::int64_t nSteps = dCount > static_cast<double>(kCounterLimit)
                                    ? kCounterLimit
                                    : static_cast<std::int64_t>(dCount);
    const double dFactor = std::fabs(dBase);
    double dMagnitude = 1.0;
    for (std::int64_t i = 0; i < nSteps; ++i) {
        if (i % kStepsPerCancelCheck == kStepsPerCancelCheck - 1 && IsCancelled()) {
            break;
        }
        const double dNext = dMagnitude * dFactor;
        const bool bSettled = dNext == dMagnitude || std::isnan(dNext);
        dMagnitude = dNext;
        if (bSettled) {
            break;
        }
    }
    return Value(std::signbit(dBase) && bOdd ? -dMagnitude : dMagnitude);
}

// The product of the whole numbers from 2 up to the argument. The product is
// infinite from 171 on and stays so, so the loop stops there: any larger
// argument, beyond the 32-bit counter or infinite, gives infinity at once.
CFunctionResult Factorial(const double* values, int /*nCount*/) {
    const double dLast = values[0];
    if (dLast <= 0.0 || std::isnan(dLast)) {
        return Failure(kFactorialDomain);
    }
    double d = 1.0;
    for (std::int32_t q = 2; static_cast<double>(q) <= dLast; ++q) {
        d *= static_cast<double>(q);
        if (std::isinf(d)) {
            break;
        }
    }
    return Value(d);
}

// "^" and "!" loop per lane: their work depends on each lane's values. The
// lanes after the first failing one are not computed.
template <CFunctionResult (*pfnApply)(const double*, int)>
std::size_t PerLaneBlock(const double* const* args, int nCount, double* out, std::size_t n) {
    double values[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < nCount; ++k) {
            values[k] = args[k][i];
        }
        const CFunctionResult result = pfnApply(values, nCount);
        if (result.pszFailure != nullptr) {
            return i;
        }
        out[i] = result.dValue;
    }
    return n;
}

CFunctionResult Sine(const double* values, int /*nCount*/) {
    return Value(std::sin(values[0]));
}

CFunctionResult Cosine(const double* values, int /*nCount*/) {
    return Value(std::cos(values[0]));
}

CFunctionResult Tangent(const double* values, int /*nCount*/) {
    return Value(std::tan(values[0]));
}

// The calls of one block do not wait for each other, so the processor
// overlaps them.
std::size_t SineBlock(const double* const* args, int /*nCount*/, double* out, std::size_t n) {
    const double* a = args[0];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::sin(a[i]);
    }
    return n;
}

std::size_t CosineBlock(const double* const* args, int /*nCount*/, double* out, std::size_t n) {
    const double* a = args[0];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::cos(a[i]);
    }
    return n;
}

std::size_t TangentBlock(const double* const* args, int /*nCount*/, double* out, std::size_t n) {
    const double* a = args[0];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::tan(a[i]);
    }
    return n;
}

bool IsNegativeOrNaN(double d) {
    return d < 0.0 || std::isnan(d);
}

CFunctionResult SquareRoot(const double* values, int /*nCount*/) {
    if (IsNegativeOrNaN(values[0])) {
        return Failure(kSquareRootDomain);
    }
    return Value(std::sqrt(values[0]));
}

std::size_t SquareRootBlock(const double* const* args, int /*nCount*/, double* out, std::size_t n) {
    const double* a = args[0];
    std::size_t nGood = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsNegativeOrNaN(a[i])) {
            nGood = i;
            break;
        }
    }
    for (std::size_t i = 0; i < nGood; ++i) {
        out[i] = std::sqrt(a[i]);
    }
    return nGood;
}

constexpr std::array<CFunction, 10> kFunctions = {{
    {"+", 2, 10, &Sum, &SumBlock, nullptr, "a, b, ..."},
    {"-", 2, 10, &Difference, &DifferenceBlock, nullptr, "a, b, ..."},
    {"*", 2, 10, &Product, &ProductBlock, nullptr, "a, b, ..."},
    {"/", 2, 10, &Quotient, &QuotientBlock, kDivideByZero, "a, b, ..."},
    {"^", 2, 2, &Power, &PerLaneBlock<&Power>, kNegativeIndices, "base, exponent"},
    {"!", 1, 1, &Factorial, &PerLaneBlock<&Factorial>, kFactorialDomain, "n"},
    {"SIN", 1, 1, &Sine, &SineBlock, nullptr, "a"},
    {"COS", 1, 1, &Cosine, &CosineBlock, nullptr, "a"},
    {"TAN", 1, 1, &Tangent, &TangentBlock, nullptr, "a"},
    {"SQRT", 1, 1, &SquareRoot, &SquareRootBlock, kSquareRootDomain, "a"},
}};
}  // namespace

std::span<const CFunction> GetFunctionTable() {
    return kFunctions;
}

const CFunction* FindFunction(std::string_view name, int nCount) {
    for (const CFunction& function : kFunctions) {
        if (function.name == name && nCount >= function.nMinArgs && nCount <= function.nMaxArgs) {
            return &function;
        }
    }
    return nullptr;
}

std::string DescribeUnsupportedCall(std::string_view name, int nCount) {
    return "The function '" + std::string(name) + "' with " + std::to_string(nCount) + " argumen" +
           (nCount == 1 ? "t" : "ts") + " in unsupported:";
}

CFunctionCancelScope::CFunctionCancelScope(const std::atomic<bool>* pCancel)
    : m_pPrevious(t_pCancel) {
    t_pCancel = pCancel;
}

CFunctionCancelScope::~CFunctionCancelScope() {
    t_pCancel = m_pPrevious;
}
