/*
 * Measures how well integers stand in for computed doubles over a run: how many values fall
 * outside the integer's range, how far each written integer lies from its value, and whether
 * rounding keeps the order. RunFitCheck makes one tally per included formula and starts a run
 * without output; its observer passes each block of values to AddValues, which works through
 * pieces of at most 256 in AddPiece. Each tally remembers its last finite value and integer, so
 * order is also tested across pieces and across tallies joined by Append. Values must therefore
 * arrive in run order. The Describe functions turn the finished figures into text.
 */
#include "generate/value_fit.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/text.h"

void CFitTally::CErrors::Add(std::int32_t x, double value, std::int64_t nWritten) {
    // NaN and the infinities leave the whole state alone, so the next finite value is compared
    // with the last finite one before them.
    if (!std::isfinite(value)) {
        return;
    }
    const double dError = std::fabs(value - static_cast<double>(nWritten));
    // The first finite value has no predecessor to be ordered against; it is kept so that Append
    // can later test the pair where two tallies meet.
    if (nFinite == 0) {
        dFirstValue = value;
        nFirstWritten = nWritten;
        nFirstX = x;
    } else if (bMonotonic && ((value >= dLastValue && nWritten < nLastWritten) ||
                              (value <= dLastValue && nWritten > nLastWritten))) {
        // Equal computed values satisfy both halves of the test, so they must have equal integers.
        // Values 1.2 then 1.4, both written 1, keep the order; written 1 then 0 they break it.
        // Once cleared, the flag stops further tests, which keeps the first X.
        bMonotonic = false;
        nFirstUnorderedX = x;
    }
    // The strict comparison keeps the earliest X among equal errors. The count test sets nMaxX
    // even when the first error is 0.
    if (nFinite == 0 || dError > dMaxError) {
        dMaxError = dError;
        nMaxX = x;
    }
    dSumSquares += dError * dError;
    dLastValue = value;
    nLastWritten = nWritten;
    ++nFinite;
}

void CFitTally::AddValues(const double* pValues, std::size_t n, std::int64_t nFirstX,
                          std::int64_t nStepX) {
    std::uint32_t bits[kPieceValues];
    for (std::size_t nDone = 0; nDone < n; nDone += kPieceValues) {
        const double* v = pValues + nDone;
        const std::size_t m = std::min(kPieceValues, n - nDone);
        // Works in 64 bits and narrows only the result. With nFirstX -100, a step of 2 and nDone
        // 256, index 3 gives -100 + 259 * 2 = 418.
        const auto xAt = [&](std::size_t i) {
            return static_cast<std::int32_t>(nFirstX +
                                             static_cast<std::int64_t>(nDone + i) * nStepX);
        };
        const CSizeView::CBlockMisfits misfits = m_view.ToLowBits(v, m, bits, &m_otherView);
        // m_nMisfits still holds the count from before this piece, so the search runs at most once
        // per tally and must stay ahead of the addition below. A nonzero count for the piece means
        // some value fails Fits, which ends the loop.
        if (misfits.nMisfits != 0 && m_nMisfits == 0) {
            std::size_t i = 0;
            while (m_view.Fits(v[i])) {
                ++i;
            }
            m_nFirstMisfitX = xAt(i);
        }
        m_nCount += m;
        m_nMisfits += misfits.nMisfits;
        m_nOtherMisfits += misfits.nOutsideOther;
        AddPiece(v, bits, m, xAt);
    }
}

template <typename XAt>
void CFitTally::AddPiece(const double* v, const std::uint32_t* bits, std::size_t m, XAt xAt) {
    // The written integers as doubles (exactly: they have at most 32 bits).
    double written[kPieceValues];
    // The same bits mean different numbers: 0xFFFFFFFF is -1 when signed and 4294967295 when
    // unsigned. The signed cast reads all 32 bits, so a negative integer of a smaller size must
    // arrive sign-extended.
    if (m_view.IsSigned()) {
        for (std::size_t i = 0; i < m; ++i) {
            written[i] = static_cast<double>(static_cast<std::int32_t>(bits[i]));
        }
    } else {
        for (std::size_t i = 0; i < m; ++i) {
            written[i] = static_cast<double>(bits[i]);
        }
    }
    // One loop without branches for the ranges and the errors, in locals;
    // with SSE2 two values at a time (the sums of the squares then add up in
    // another order, which changes only the last bits of the RMS).
    double dMin = m_dComputedMin;
    double dMax = m_dComputedMax;
    double dWrittenMin = std::numeric_limits<double>::infinity();
    double dWrittenMax = -std::numeric_limits<double>::infinity();
    double dSumSquares = 0;
    double dMaxError = 0;
    std::size_t nFinite = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    {
        // min(a, b) and max(a, b) give b where a is NaN, as the ternaries
        // below do.
        __m128d vMin = _mm_set1_pd(dMin);
        __m128d vMax = _mm_set1_pd(dMax);
        __m128d vWrittenMin = _mm_set1_pd(dWrittenMin);
        __m128d vWrittenMax = _mm_set1_pd(dWrittenMax);
        __m128d vSum = _mm_setzero_pd();
        __m128d vMaxError = _mm_setzero_pd();
        __m128i vFinite = _mm_setzero_si128();
        const __m128d zero = _mm_setzero_pd();
        // All bits but the sign; the AND with it takes the absolute value.
        const __m128d noSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        // An odd last value is left to the plain loop below, which goes on from the same i.
        for (; i + 2 <= m; i += 2) {
            const __m128d value = _mm_loadu_pd(v + i);
            const __m128d w = _mm_loadu_pd(written + i);
            vMin = _mm_min_pd(value, vMin);
            vMax = _mm_max_pd(value, vMax);
            vWrittenMin = _mm_min_pd(w, vWrittenMin);
            vWrittenMax = _mm_max_pd(w, vWrittenMax);
            // A finite value minus itself is 0, while NaN and the infinities give NaN. The result
            // is a mask of all ones or all zeros per lane, which turns the error of a non-finite
            // value into 0.
            const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(value, value), zero);
            const __m128d error = _mm_and_pd(_mm_and_pd(_mm_sub_pd(value, w), noSign), finite);
            // An all-ones mask read as a 64-bit integer is -1, so subtracting it counts one finite
            // value in that lane.
            vFinite = _mm_sub_epi64(vFinite, _mm_castpd_si128(finite));
            vSum = _mm_add_pd(vSum, _mm_mul_pd(error, error));
            vMaxError = _mm_max_pd(error, vMaxError);
        }
        double pair[2];
        // Reduces the two lanes to one number, after which the plain loop can carry on with the
        // same locals.
        const auto fold = [&pair](__m128d lanes, auto combine) {
            _mm_storeu_pd(pair, lanes);
            return combine(pair[0], pair[1]);
        };
        // Lane 0 comes first in X order; a NaN never reaches these.
        dMin = fold(vMin, [](double a, double b) { return b < a ? b : a; });
        dMax = fold(vMax, [](double a, double b) { return b > a ? b : a; });
        dWrittenMin = fold(vWrittenMin, [](double a, double b) { return b < a ? b : a; });
        dWrittenMax = fold(vWrittenMax, [](double a, double b) { return b > a ? b : a; });
        dSumSquares = fold(vSum, [](double a, double b) { return a + b; });
        dMaxError = fold(vMaxError, [](double a, double b) { return b > a ? b : a; });
        std::int64_t counts[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), vFinite);
        nFinite = static_cast<std::size_t>(counts[0] + counts[1]);
    }
#endif
    for (; i < m; ++i) {
        const double value = v[i];
        const double w = written[i];
        // NaN fails both comparisons and changes neither.
        dMin = value < dMin ? value : dMin;
        dMax = value > dMax ? value : dMax;
        dWrittenMin = w < dWrittenMin ? w : dWrittenMin;
        dWrittenMax = w > dWrittenMax ? w : dWrittenMax;
        // Relies on IEEE arithmetic; compiler options that assume no NaN or infinity could fold
        // the test to true.
        const bool bFinite = value - value == 0;  // false for NaN and the infinities
        const double dError = bFinite ? std::fabs(value - w) : 0.0;
        nFinite += bFinite ? 1 : 0;
        dSumSquares += dError * dError;
        dMaxError = dError > dMaxError ? dError : dMaxError;
    }
    m_dComputedMin = dMin;
    m_dComputedMax = dMax;
    m_nWrittenMin = std::min(m_nWrittenMin, static_cast<std::int64_t>(dWrittenMin));
    m_nWrittenMax = std::max(m_nWrittenMax, static_cast<std::int64_t>(dWrittenMax));
    // The ranges above are already merged, since an infinity counts there; the accuracy and order
    // state stays as it was.
    if (nFinite == 0) {
        return;
    }
    const auto isFinite = [](double value) { return value - value == 0; };
    CErrors& errors = m_errors;
    // On a tie with an earlier piece the earlier X stays, hence the strict comparison.
    if (errors.nFinite == 0 || dMaxError > errors.dMaxError) {
        // The first X of the largest, as one by one.
        std::size_t j = 0;
        // Repeats the same subtraction, so exact equality finds the value that gave the maximum.
        // Errors 0.25, 0.5, 0.5 stop at index 1; if all are 0, the first finite value matches.
        while (!isFinite(v[j]) || std::fabs(v[j] - written[j]) != dMaxError) {
            ++j;
        }
        errors.dMaxError = dMaxError;
        errors.nMaxX = xAt(j);
    }
    errors.dSumSquares += dSumSquares;
    // The order: pairs of finite values one after the other, from the last
    // one before the piece.
    std::size_t nFrom = 0;
    if (errors.nFinite == 0) {
        // Ends because nFinite is above 0 here. The value found becomes both first and last, and
        // the step past it keeps it from being paired with itself.
        while (!isFinite(v[nFrom])) {
            ++nFrom;
        }
        errors.dFirstValue = v[nFrom];
        errors.nFirstWritten = static_cast<std::int64_t>(written[nFrom]);
        errors.nFirstX = xAt(nFrom);
        errors.dLastValue = v[nFrom];
        errors.nLastWritten = errors.nFirstWritten;
        ++nFrom;
    }
    double dLast = errors.dLastValue;
    double dLastWritten = static_cast<double>(errors.nLastWritten);
    // With a NaN or infinity in the piece, neighbours in the array would not be the pairs to
    // compare, so such pieces take the slow loop. So does a tally already out of order, which only
    // needs its last value moved on.
    if (errors.bMonotonic && nFinite == m) {
        // All finite: a test without branches of the pair of the first value
        // and the one before the piece, then of the pairs within it; the
        // place only when the order breaks.
        std::size_t j = nFrom;
        bool bBroken = false;
        // Index 0 means an earlier piece left a finite value to compare with. Otherwise v[0] was
        // just taken as the first value, nFrom is 1, and the tests start with the pair of indexes
        // 0 and 1.
        if (j == 0) {
            bBroken = ((v[0] >= dLast) & (written[0] < dLastWritten)) |
                      ((v[0] <= dLast) & (written[0] > dLastWritten));
            j = 1;
        }
#if defined(__SSE2__)
        __m128d broken = _mm_setzero_pd();
        // Each step tests two overlapping pairs: at j = 1, v[1] against v[0] and v[2] against
        // v[1]. The loads at j - 1 need j to be at least 1.
        for (; j + 2 <= m; j += 2) {
            const __m128d now = _mm_loadu_pd(v + j);
            const __m128d before = _mm_loadu_pd(v + j - 1);
            const __m128d writtenNow = _mm_loadu_pd(written + j);
            const __m128d writtenBefore = _mm_loadu_pd(written + j - 1);
            broken =
                _mm_or_pd(broken, _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(now, before),
                                                       _mm_cmplt_pd(writtenNow, writtenBefore)),
                                            _mm_and_pd(_mm_cmple_pd(now, before),
                                                       _mm_cmpgt_pd(writtenNow, writtenBefore))));
        }
        bBroken |= _mm_movemask_pd(broken) != 0;
#endif
        // Takes the pair left over by the two-lane loop, or all pairs where SSE2 is absent.
        for (; j < m; ++j) {
            bBroken |= ((v[j] >= v[j - 1]) & (written[j] < written[j - 1])) |
                       ((v[j] <= v[j - 1]) & (written[j] > written[j - 1]));
        }
        // When the order holds, nFrom = m skips the loop below. When it breaks, nFrom and dLast
        // are untouched, so that loop walks the piece again from the same start and finds the
        // exact X.
        if (!bBroken) {
            nFrom = m;
            dLast = v[m - 1];
            dLastWritten = written[m - 1];
        }
    }
    for (std::size_t j = nFrom; j < m; ++j) {
        // Skipped without touching dLast: for 1, NaN, 2 the pair tested is 1 and 2.
        if (!isFinite(v[j])) {
            continue;
        }
        if (errors.bMonotonic && ((v[j] >= dLast && written[j] < dLastWritten) ||
                                  (v[j] <= dLast && written[j] > dLastWritten))) {
            errors.bMonotonic = false;
            errors.nFirstUnorderedX = xAt(j);
        }
        dLast = v[j];
        dLastWritten = written[j];
    }
    errors.dLastValue = dLast;
    errors.nLastWritten = static_cast<std::int64_t>(dLastWritten);
    // Added last, because the tests for 0 above ask whether any finite value came before this
    // piece.
    errors.nFinite += nFinite;
}

void CFitTally::Append(const CFitTally& later) {
    // Must come before the counts are added. If neither tally has a misfit, the X copied is
    // meaningless, and GetFirstMisfitX hides it behind the count.
    if (m_nMisfits == 0) {
        m_nFirstMisfitX = later.m_nFirstMisfitX;
    }
    m_nCount += later.m_nCount;
    m_nMisfits += later.m_nMisfits;
    m_nOtherMisfits += later.m_nOtherMisfits;
    m_dComputedMin = std::min(m_dComputedMin, later.m_dComputedMin);
    m_dComputedMax = std::max(m_dComputedMax, later.m_dComputedMax);
    m_nWrittenMin = std::min(m_nWrittenMin, later.m_nWrittenMin);
    m_nWrittenMax = std::max(m_nWrittenMax, later.m_nWrittenMax);
    CErrors& errors = m_errors;
    const CErrors& more = later.m_errors;
    if (more.nFinite == 0) {
        return;
    }
    // Takes the whole state, the first value included, so that this tally can itself be appended
    // to another.
    if (errors.nFinite == 0) {
        errors = more;
        return;
    }
    if (errors.bMonotonic) {
        // The pair across the two: this one's last value and the later's
        // first; then the later's own pairs.
        const double value = more.dFirstValue;
        const std::int64_t nWritten = more.nFirstWritten;
        // The pair at the seam comes before the later tally's own pairs in run order, so its X
        // wins if both break.
        if ((value >= errors.dLastValue && nWritten < errors.nLastWritten) ||
            (value <= errors.dLastValue && nWritten > errors.nLastWritten)) {
            errors.bMonotonic = false;
            errors.nFirstUnorderedX = more.nFirstX;
        } else if (!more.bMonotonic) {
            errors.bMonotonic = false;
            errors.nFirstUnorderedX = more.nFirstUnorderedX;
        }
    }
    if (more.dMaxError > errors.dMaxError) {
        errors.dMaxError = more.dMaxError;
        errors.nMaxX = more.nMaxX;
    }
    // Sums of squares can be added where finished RMS values could not. The first value stays this
    // tally's own, and only the last one moves on.
    errors.dSumSquares += more.dSumSquares;
    errors.dLastValue = more.dLastValue;
    errors.nLastWritten = more.nLastWritten;
    errors.nFinite += more.nFinite;
}

CAccuracy CFitTally::GetAccuracy() const {
    CAccuracy accuracy;
    accuracy.nCount = m_errors.nFinite;
    if (m_errors.nFinite == 0) {
        // The defaults read as error 0 and in order, so a caller must look at nCount before
        // trusting the figures.
        return accuracy;
    }
    accuracy.dMaxError = m_errors.dMaxError;
    accuracy.nMaxX = m_errors.nMaxX;
    // Errors 0.3 and 0.4 have squares summing to 0.25; the mean is 0.125 and the RMS about 0.354.
    accuracy.dRmsError = std::sqrt(m_errors.dSumSquares / static_cast<double>(m_errors.nFinite));
    accuracy.bMonotonic = m_errors.bMonotonic;
    accuracy.nFirstUnorderedX = m_errors.nFirstUnorderedX;
    return accuracy;
}

std::optional<std::int32_t> CFitTally::GetFirstMisfitX() const {
    return m_nMisfits != 0 ? std::optional(m_nFirstMisfitX) : std::nullopt;
}

std::optional<double> CFitTally::GetComputedMin() const {
    // The range starts as +infinity to -infinity, so the minimum is above the maximum until a
    // value other than NaN is added. A single infinity is enough to make it valid.
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMin) : std::nullopt;
}

std::optional<double> CFitTally::GetComputedMax() const {
    return m_dComputedMin <= m_dComputedMax ? std::optional(m_dComputedMax) : std::nullopt;
}

std::optional<std::int64_t> CFitTally::GetWrittenMin() const {
    // Without the count test, an empty tally would return the starting extremes of the 64-bit
    // range.
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMin) : std::nullopt;
}

std::optional<std::int64_t> CFitTally::GetWrittenMax() const {
    return m_view.IsValid() && m_nCount != 0 ? std::optional(m_nWrittenMax) : std::nullopt;
}

std::string DescribeFit(std::string_view strName, const CFitTally& tally) {
    const CSizeView& view = tally.GetView();
    const std::string strSize =
        DescribeIntegerType(view.GetRule().nDataSize, view.GetBits(), view.IsSigned());
    std::string text(strName);
    text += ": ";
    if (tally.GetMisfitCount() == 0) {
        return text + "every value fits " + strSize;
    }
    text += std::to_string(tally.GetMisfitCount()) + " of " + std::to_string(tally.GetCount());
    // The noun follows the total and the verb the misfits, giving "1 of 256 values does not fit".
    text += tally.GetCount() == 1 ? " value" : " values";
    text += tally.GetMisfitCount() == 1 ? " does not fit " : " do not fit ";
    // The optional is filled whenever the misfit count is nonzero, which the early return above
    // ensures.
    text += strSize + "; first at X = " + std::to_string(*tally.GetFirstMisfitX());
    return text;
}

std::string DescribeAccuracy(const CAccuracy& accuracy) {
    if (accuracy.nCount == 0) {
        return {};
    }
    std::string text = "largest error ";
    AppendFixed(text, accuracy.dMaxError, 3);
    text += " LSB at X = " + std::to_string(accuracy.nMaxX) + ", RMS ";
    AppendFixed(text, accuracy.dRmsError, 3);
    text += " LSB, ";
    text += accuracy.bMonotonic
                ? std::string("in order")
                : "out of order at X = " + std::to_string(accuracy.nFirstUnorderedX);
    return text;
}

namespace {

// Adds every included formula's value at each X to its tally.
class CFitObserver : public CBlockObserver {
public:
    CFitObserver(CFitCheck& check, IGenerationObserver* pProgress)
        : CBlockObserver(pProgress), m_check(check) {}

    std::optional<std::size_t> OnValues(const CValueBlock& block) override {
        for (CFitCheck::CEntry& entry : m_check.entries) {
            // The column is chosen by the formula's place in the project's list, not by its place
            // among the entries: if formula 0 is excluded, entry 0 reads column 1.
            entry.tally.AddValues(block.Column(entry.nFormula), block.nCount, block.XAt(0),
                                  block.nStep);
        }
        return std::nullopt;
    }

private:
    // Refers to the result being built in RunFitCheck, whose entries are all in place before the
    // run starts.
    CFitCheck& m_check;
};

}  // namespace

CFitCheck RunFitCheck(CProject& project, const CProjectSettings& settings,
                      const CValueRule& overrides, IGenerationObserver* pProgress,
                      const CRunFileRules& rules, const std::atomic<bool>* pCancel) {
    CFitCheck check;
    const auto& formulas = project.m_formulas;
    for (std::size_t f = 0; f < formulas.size(); ++f) {
        if (formulas[f]->m_bIncluded) {
            // The entry keeps a plain pointer to the formula, so the result must not be used after
            // the project drops it.
            check.entries.push_back(
                {formulas[f].get(), f, CFitTally(overrides.ViewOf(*formulas[f]))});
        }
    }
    // A copy, so the caller's settings keep their format, which is still needed for
    // SetCheckedFormat below.
    CProjectSettings runSettings = settings;
    runSettings.m_nFormat = kFormatNone;  // computed at every X, written nowhere
    CFitObserver observer(check, pProgress);
    CGenerationRun run(project, runSettings, &observer);
    run.SetFileRules(rules);
    run.SetCancelFlag(pCancel);
    // Checked as the format would be written, so that the report is
    // Generate's.
    run.SetCheckedFormat(settings.m_nFormat);
    // The failure and the cancelled flag are read after Run has returned. After an early end the
    // tallies cover only the blocks the observer was given.
    check.notice = run.Run();
    check.evaluationFailure = run.GetEvaluationFailure();
    check.bCancelled = run.WasCancelled();
    return check;
}
