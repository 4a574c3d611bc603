// Whole generation runs of a project read from the input: a few formulae
// (texts from the input, file inputs holding bytes of it, numbers in order
// or not, names that start with a digit), a small range, every format,
// frames that exist beforehand. Property: the product's run, on one thread
// and in chunks on several, gives what the literal sequential run gives
// (support/reference_run.h): the same files, box, values, progress and X
// observed.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "expr/functions.h"
#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "fuzz_time_limit.h"
#include "support/reference_run.h"

namespace {

constexpr double kValues[] = {0.0,
                              -0.0,
                              1.0,
                              -3.0,
                              7.5,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              300.0};
constexpr std::size_t kMaxText = 300;
constexpr std::size_t kMaxInput = 700;

const CRunParallelism kWays[] = {
    {1, 0, 512},  // the calling thread, one chunk at a time
    {3, 7, 3},    // chunks of 7 X in blocks of 3
    {4, 1, 1},
};

CProjectShape ReadShape(CFuzzBytes& bytes, const std::string& strInputs) {
    CProjectShape shape;
    shape.nFormat = static_cast<int>(bytes.Next() % 6) - 1;  // -1 to 4
    shape.nStart = static_cast<std::int8_t>(bytes.Next());
    const unsigned nCount = bytes.Next() % 48 + 1;
    const unsigned nStepByte = bytes.Next();
    shape.nStep = static_cast<std::int32_t>(nStepByte % 3 + 1) * (nStepByte & 0x80 ? -1 : 1);
    // The end is short of the last X's successor by part of a step.
    shape.nEnd = shape.nStart + static_cast<std::int32_t>(nCount) * shape.nStep -
                 static_cast<std::int32_t>((nStepByte >> 2) % 3) % shape.nStep;
    const unsigned nShape = bytes.Next();
    const unsigned nFormulae = nShape % 5 + 1;
    const bool bDamaged = (nShape & 0x80) != 0;  // numbers not rising along the list
    const unsigned nFrames = bytes.Next();
    if (shape.nFormat == kFormatPov && (nFrames & 1) != 0) {
        shape.bOverwrite = false;
        shape.nBlockedFrame = static_cast<std::int32_t>((nFrames >> 1) % nCount);
    }
    for (unsigned i = 0; i < nFormulae; ++i) {
        const unsigned nFlags = bytes.Next();
        const unsigned nIdByte = bytes.Next();
        const unsigned nLook = bytes.Next();
        CFormulaShape f;
        f.nId = bDamaged ? 10 + nIdByte % 20 : 10 + 3 * i;
        f.strName =
            nLook % 8 == 0 ? std::to_string(i) + "n" : "f" + std::to_string(nLook % nFormulae);
        f.bIncluded = (nFlags & 1) != 0;
        f.bIsFormula = (nFlags & 6) != 6;
        f.nDataSize = static_cast<int>((nFlags >> 3) % 4);  // 3 names no size
        f.nByteOrder = static_cast<int>((nFlags >> 5) & 1);
        if ((nFlags & 0x40) != 0) {
            f.strPov = "%name_%VALUE %Value";
        }
        f.dValue = kValues[(nLook >> 3) % std::size(kValues)];
        shape.formulae.push_back(f);
    }
    shape.formulae.front().bIncluded = true;  // the inclusion check passes
    for (unsigned i = 0; i < nFormulae; ++i) {
        CFormulaShape& f = shape.formulae[i];
        if (f.bIsFormula) {
            f.strExpression = bytes.Line(kMaxText);
            continue;
        }
        f.strExpression = "in" + std::to_string(i) + ".bin";
        const std::string content = bytes.Line(kMaxInput);
        std::ofstream(strInputs + "/" + f.strExpression, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzBytes bytes(pData, nSize);
    const CScratchFolder scratch("serivox-fuzz-run-");
    const std::string strInputs = scratch.Make("inputs");
    const CProjectShape shape = ReadShape(bytes, strInputs);
    // How the observer takes the values, and whether it ends the run.
    using EValues = IGenerationObserver::EValues;
    const unsigned nWay = bytes.Next();
    constexpr EValues kEveryWay[] = {EValues::None, EValues::EachX, EValues::Blocks,
                                     EValues::RowText};
    CObserving observing{kEveryWay[nWay & 3], std::nullopt};
    if ((nWay & 4) != 0) {
        observing.nStopAfter = bytes.Next();
    }

    const CInputTimeLimit limit;
    const CFunctionCancelScope cancelScope(limit.Flag());
    for (std::size_t w = 0; w < std::size(kWays); ++w) {
        CRunRecord expected;
        const CRunRecord got = ProductRun(shape, strInputs, scratch.Make("way" + std::to_string(w)),
                                          kWays[w], observing, expected, limit.Flag());
        if (limit.Expired() || got.bCancelled) {
            return 0;  // cut short: nothing to compare
        }
        const std::string strDifference = CompareRecords(got, expected);
        if (!strDifference.empty()) {
            std::fprintf(stderr, "way %zu, format %d: %s\n%s\nexpected\n%s\n", w, shape.nFormat,
                         strDifference.c_str(), DescribeRecord(got).c_str(),
                         DescribeRecord(expected).c_str());
        }
        FUZZ_CHECK(strDifference.empty());
    }
    return 0;
}
