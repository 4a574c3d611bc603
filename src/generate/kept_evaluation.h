// What the formula field's check keeps between keys (formula_check_cache.h):
// an evaluation of every formula of a project over the range, formula by
// formula.
//
// A run stops at its first failure in X order, and within one X at the
// first formula in list order that fails. So its first failure is the
// smallest (X, formula) of the formulae's own first failures, each found as
// if the run went on past the others'. That is what is kept: every
// formula's values and its own first failing X. A formula's values from the
// X at which one it reads is no longer valid are left out: any failure of
// its own from there on is later than that one's. A key changes one text;
// the formulae that do not read it, directly or through others, keep their
// values and failures, and read only formulae like them. The changed
// formula and its readers are evaluated again, no further than the first
// failure of the others, which is all the run would reach.
//
// Kept only for projects whose run is this and nothing else: every formula
// an expression in rising numbers, reading no value of an X before, a range
// the run takes, and no formula that the format refuses; others are checked
// whole at every key.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "expr/name_index.h"
#include "expr/program.h"
#include "format/x_range.h"
#include "model/project.h"
#include "model/project_settings.h"

struct CKeptEvaluation {
    // Lanes evaluated at once.
    static constexpr std::size_t kBlockX = 512;
    // The most values of all formulae over the range that are kept; a
    // bigger project is not served.
    static constexpr std::size_t kMaxValues = std::size_t{1} << 22;

    CKeptEvaluation(const CProject& project, const CProjectSettings& settings)
        : names(project), range(CXRange::Of(settings)), nX(range.Count()), nStride(nX + 1) {}

    CNameIndex names;
    CXRange range;
    std::size_t nX;
    std::size_t nStride;              // from one formula's values to the next's
    std::vector<CProgram> programs;   // by list index
    std::vector<double> values;       // formula f: [f * nStride] before the range, then each X
    std::vector<std::size_t> valid;   // by list index: X from the first that hold its values
    std::vector<std::size_t> fails;   // by list index: its first failing X; nX for none
    std::vector<std::size_t> inputs;  // the formulae each reads: from inputBegin[f]
    std::vector<std::size_t> inputBegin;
    std::vector<std::size_t> readers;  // the formulae that read each: from readerBegin[f]
    std::vector<std::size_t> readerBegin;
    std::size_t nHeight = 1;
    CProgramStack stack;
    std::vector<double> x;  // X at the lanes of one block
    std::vector<const double*> lanes;
    std::vector<const double*> earlier;

    // Null for a project that the kept evaluation does not serve; bCancelled
    // when pCancel ended the build.
    static std::unique_ptr<CKeptEvaluation> Build(const CProject& project,
                                                  const CProjectSettings& settings,
                                                  const std::atomic<bool>* pCancel,
                                                  bool& bCancelled);
    // The same for project, which differs from the one kept only in the text
    // of the formula at list index nChanged: that formula and those that
    // read it evaluated again. False when the new text is one the kept
    // evaluation does not serve, or pCancel ended it (bCancelled); the kept
    // evaluation is then of no use.
    bool Rebase(const CProject& project, const CProjectSettings& settings, std::size_t nChanged,
                const std::atomic<bool>* pCancel, bool& bCancelled);
    // Who reads whom, from inputs.
    void IndexReaders();
    // The formulae of which (in list order) and every one that reads them,
    // directly or through others, in list order.
    std::vector<std::size_t> WithReaders(std::vector<std::size_t> which) const;
    // Evaluates the formulae of which (in list order) over the range, into
    // their values, valid X and failures; every formula that they read
    // holds its own. False when pCancel ended it.
    bool Evaluate(const std::vector<std::size_t>& which, const std::atomic<bool>* pCancel);

    // Points the lanes at block b, formula f's values at its pointer in
    // starts (its value before the range).
    void PointAt(const std::vector<double*>& starts, std::size_t b) {
        for (std::size_t f = 0; f < starts.size(); ++f) {
            earlier[f] = starts[f] + b;
            lanes[f] = starts[f] + b + 1;
        }
        const std::size_t n = std::min(kBlockX, nX - b);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<double>(range.XAt(b + i));
        }
    }

    // Runs program from X index b over n lanes into pOut (the lane of b);
    // the X index of its failure, or b + n.
    std::size_t Run(const CProgram& program, std::size_t b, std::size_t n, double* pOut,
                    std::size_t& nStep) {
        const CProgram::CLanes block{x.data(), lanes.data(), earlier.data()};
        return b + program.Run(block, n, pOut, stack, nStep);
    }
};
