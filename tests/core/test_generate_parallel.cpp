// Runs in chunks on several threads against a literal sequential run: X by
// X, formula by formula, with the literal evaluator, the one-value encoders
// and one read per item (support/reference_run.h), as the run is described. Random
// projects of every format (references forward and, in damaged files,
// backward; file inputs; failures at random X; frames that cannot be
// created), run with one thread and with several threads and small chunks,
// must give the same files, the same box, the same m_dValue in every formula,
// the same percentages and positions and the same X and values handed to the
// observer, however it takes them, also when it ends the run.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "generate/generation_run.h"
#include "generate/processors.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/reference_run.h"
#include "support/set_later.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// The product's run in a fresh folder with copies of the inputs, and the
// reference run there.
CRunRecord ProductRun(const CProjectShape& shape, const std::string& strInputs,
                      const CRunParallelism& parallelism, const CObserving& observing,
                      CRunRecord& expected) {
    CTempDir dir;
    return ProductRun(shape, strInputs, dir.Path().string(), parallelism, observing, expected);
}

using EValues = IGenerationObserver::EValues;
constexpr EValues kEveryWay[] = {EValues::None, EValues::EachX, EValues::Blocks, EValues::RowText};

void ExpectSameRun(const CRunRecord& got, const CRunRecord& expected, const std::string& strCase) {
    EXPECT_EQ(CompareRecords(got, expected), "") << strCase;
}

// Random projects: a few formulae that refer to earlier ones (and, with
// numbers out of order, to later ones), fail at some X, read files.
class CProjectGenerator {
public:
    explicit CProjectGenerator(std::uint32_t nSeed) : m_random(nSeed) {}

    CProjectShape Next(const std::string& strDir) {
        CProjectShape shape;
        shape.nFormat = Below(6) - 1;  // -1 to 4
        shape.nStep = (Below(3) + 1) * (Below(4) == 0 ? -1 : 1);
        shape.nStart = Below(60) - 30;
        const std::int32_t nCount = 1 + Below(Below(4) == 0 ? 3000 : 200);
        shape.nEnd = shape.nStart + nCount * shape.nStep -
                     (shape.nStep > 0 ? Below(shape.nStep) : -Below(-shape.nStep));
        const int nFormulae = 1 + Below(5);
        const bool bDamaged = Below(5) == 0;  // numbers not rising along the list
        for (int i = 0; i < nFormulae; ++i) {
            CFormulaShape f;
            f.nId = static_cast<std::uint32_t>(bDamaged ? 10 + Below(20) : 10 + 3 * i);
            f.strName =
                Below(8) == 0 ? std::to_string(i) + "n" : "f" + std::to_string(Below(nFormulae));
            f.bIncluded = Below(4) != 0;
            f.nDataSize = Below(10) == 0 ? 3 : Below(3);
            f.nByteOrder = Below(2);
            f.dValue = Below(3) == 0 ? -0.0 : Below(7) - 3;
            if (Below(3) == 0) {
                f.strPov = "%name_%VALUE %Value";
            }
            if (Below(6) == 0) {
                f.bIsFormula = false;
                f.strExpression = "in" + std::to_string(i) + ".bin";
                std::string bytes;
                const int nBytes = Below(700);
                for (int b = 0; b < nBytes; ++b) {
                    bytes.push_back(static_cast<char>(Below(256)));
                }
                WriteBytes(strDir + "/" + f.strExpression, bytes);
            } else {
                f.strExpression = Expression(nFormulae, shape);
            }
            shape.formulae.push_back(f);
        }
        if (shape.formulae.back().bIncluded == false && Below(2) == 0) {
            shape.formulae.back().bIncluded = true;
        }
        shape.formulae.front().bIncluded = true;  // the inclusion check passes
        if (shape.nFormat == kFormatPov && Below(3) == 0) {
            shape.bOverwrite = false;
            shape.nBlockedFrame = Below(nCount);
        }
        return shape;
    }

    // One way of taking the values; an end of the run by the observer at a
    // random X of the range (or past it) for some.
    CObserving NextObserving(const CProjectShape& shape) {
        CObserving observing{kEveryWay[Below(4)], std::nullopt};
        if (observing.values != EValues::None && Below(3) == 0) {
            const std::int64_t nLength =
                (static_cast<std::int64_t>(shape.nEnd) - shape.nStart) / shape.nStep;
            observing.nStopAfter = Below(static_cast<int>(nLength) + 2);
        }
        return observing;
    }

private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Either side of X where a failure may come.
    std::string Near(const CProjectShape& shape) {
        const std::int64_t nLength =
            (static_cast<std::int64_t>(shape.nEnd) - shape.nStart) / shape.nStep;
        return std::to_string(shape.nStart + Below(static_cast<int>(nLength) + 2) * shape.nStep);
    }

    std::string Reference(int nFormulae) { return "%f" + std::to_string(Below(nFormulae)); }

    std::string Expression(int nFormulae, const CProjectShape& shape) {
        switch (Below(12)) {
            case 0:
                return "*(127, sin(*(%x, /(%pi, 16))))";
            case 1:
                return "/(1000, -(%x, " + Near(shape) + "))";
            case 2:
                return "sqrt(-(" + Near(shape) + ", %x))";
            case 3:
                return "+(" + Reference(nFormulae) + ", %x, 0.5)";
            case 4:
                return "*(" + Reference(nFormulae) + ", -1.5)";
            case 5:
                return "!(-(%x, " + Near(shape) + "))";
            case 6:
                return Below(4) == 0
                           ? "1.2.3"
                           : "-(" + Reference(nFormulae) + ", " + Reference(nFormulae) + ")";
            case 7:
                return Below(4) == 0 ? "%nope" : "^(" + Reference(nFormulae) + ", 2)";
            case 8:
                return "/(" + Reference(nFormulae) + ", %x, 3)";
            case 9:
                return "+(%x, /(1, 0))";
            case 10:
                return "-(*(%x, 40000), 65536)";
            default:
                return "%x";
        }
    }

    std::mt19937 m_random;
};

// Runs shape in each of ways, observed as the generator chooses, and
// compares each with the sequential run; false at the first difference.
template <std::size_t N>
bool EveryWayGivesTheSequentialRun(CProjectGenerator& generator, const CProjectShape& shape,
                                   const std::string& strInputs, const CRunParallelism (&ways)[N],
                                   int nProject) {
    for (std::size_t w = 0; w < N; ++w) {
        const std::string strCase = "project " + std::to_string(nProject) + ", way " +
                                    std::to_string(w) + ", format " + std::to_string(shape.nFormat);
        CRunRecord expected;
        const CRunRecord got =
            ProductRun(shape, strInputs, ways[w], generator.NextObserving(shape), expected);
        ExpectSameRun(
            got, expected,
            strCase + "\n" + DescribeRecord(got) + "\nexpected\n" + DescribeRecord(expected));
        if (::testing::Test::HasFailure()) {
            return false;
        }
    }
    return true;
}

TEST(ParallelRun, RandomProjectsGiveWhatTheSequentialRunGives) {
    const CRunParallelism kWays[] = {
        {1, 0, 512},  // the calling thread, one chunk at a time
        {4, 7, 3},    // chunks of 7 X in blocks of 3
        {3, 16, 16},
        {8, 1, 1},
    };
    CProjectGenerator generator(8675309u);
    for (int nProject = 0; nProject < 150; ++nProject) {
        CTempDir inputs;
        const CProjectShape shape = generator.Next(inputs.Path(""));
        if (!EveryWayGivesTheSequentialRun(generator, shape, inputs.Path(""), kWays, nProject)) {
            return;
        }
    }
}

// The same with every formula's integers set at random: signed or not, a
// width of the edges, wrap or saturate, each rounding. The sequential run
// converts each value literally.
TEST(ParallelRun, RandomIntegerSettingsGiveWhatTheSequentialRunGives) {
    const CRunParallelism kWays[] = {{1, 0, 512}, {4, 7, 3}, {3, 16, 16}};
    CProjectGenerator generator(4242u);
    std::mt19937 random(77u);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int kBits[] = {kAllBits, 1, 5, 12, 16, 31, 32};
    for (int nProject = 0; nProject < 120; ++nProject) {
        CTempDir inputs;
        CProjectShape shape = generator.Next(inputs.Path(""));
        for (CFormulaShape& f : shape.formulae) {
            if (below(4) != 0) {
                f.bSigned = below(2) == 0;
                f.nBits = kBits[below(7)];
                f.eOverflow = below(2) == 0 ? EOverflow::Wrap : EOverflow::Saturate;
                f.eRounding = static_cast<ERounding>(below(3));
            }
        }
        if (!EveryWayGivesTheSequentialRun(generator, shape, inputs.Path(""), kWays, nProject)) {
            return;
        }
    }
}

// Projects of file inputs and formulae that are plain references to them
// (or to such references), of the same data size or another, in both byte
// orders, included or not, read by other formulae or not, beside a formula
// that fails at some X: a raw run writes some of them straight from the
// items, and must give what the sequential run gives, misfits included.
TEST(ParallelRun, FormulaeThatAreFileItemsGiveWhatTheSequentialRunGives) {
    std::mt19937 random(20240611u);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const CRunParallelism kWays[] = {{1, 0, 512}, {4, 7, 3}, {3, 64, 16}};
    for (int nProject = 0; nProject < 120; ++nProject) {
        CTempDir inputs;
        CProjectShape shape;
        shape.nFormat = below(4) == 0 ? below(5) - 1 : kFormatRaw;
        shape.nStart = below(20) - 10;
        shape.nEnd = shape.nStart + 1 + below(below(3) == 0 ? 2000 : 150);
        const bool bDamaged = below(6) == 0;  // numbers not rising along the list
        const int nFormulae = 2 + below(5);
        for (int i = 0; i < nFormulae; ++i) {
            CFormulaShape f;
            f.nId = static_cast<std::uint32_t>(bDamaged ? 10 + below(20) : 10 + 3 * i);
            f.strName = "f" + std::to_string(i);
            f.bIncluded = below(3) != 0;
            f.nDataSize = below(12) == 0 ? 3 : below(3);
            f.nByteOrder = below(2);
            f.dValue = below(5) - 2;
            const int nKind = i == 0 ? 0 : below(8);
            if (nKind <= 1) {
                f.bIsFormula = false;
                f.strExpression = "in" + std::to_string(i) + ".bin";
                std::string bytes;
                const int nBytes = below(3) == 0 ? below(9) : below(9000);
                for (int b = 0; b < nBytes; ++b) {
                    bytes.push_back(static_cast<char>(below(256)));
                }
                WriteBytes(inputs.Path(f.strExpression), bytes);
            } else if (nKind <= 5) {
                // Mostly of the size of the formula referred to.
                const int nTo = below(i);
                f.strExpression = "%f" + std::to_string(nTo);
                if (below(4) != 0) {
                    f.nDataSize = shape.formulae[static_cast<std::size_t>(nTo)].nDataSize;
                }
            } else if (nKind == 6) {
                f.strExpression = "+(%f" + std::to_string(below(i)) + ", %x)";
            } else {
                f.strExpression = "/(%f" + std::to_string(below(i)) + ", -(%x, " +
                                  std::to_string(shape.nStart + below(400)) + "))";
            }
            shape.formulae.push_back(f);
        }
        shape.formulae.back().bIncluded = true;
        for (std::size_t w = 0; w < std::size(kWays); ++w) {
            const EValues values = below(3) == 0 ? kEveryWay[below(4)] : EValues::None;
            CRunRecord expected;
            const CRunRecord got =
                ProductRun(shape, inputs.Path(""), kWays[w], {values, std::nullopt}, expected);
            ExpectSameRun(got, expected,
                          "project " + std::to_string(nProject) + ", way " + std::to_string(w) +
                              "\n" + DescribeRecord(got) + "\nexpected\n" +
                              DescribeRecord(expected));
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// A failure at the first X, at the edges of blocks and chunks and at the
// last X, in the first and in the last formula: the run ends exactly where
// the sequential run ends it, with its report, values and frames, and keeps
// no data file.
TEST(ParallelRun, AFailureInsideAChunkEndsTheRunWhereTheSequentialRunEndsIt) {
    const std::int32_t kCount = 40;  // X 100 to 139, chunks of 8 in blocks of 4
    for (const int nFormat : {kFormatRaw, kFormatAsmLf, kFormatPov}) {
        for (const std::int32_t nFailAt : {0, 3, 4, 7, 8, 9, 31, 32, 39}) {
            for (const bool bFirst : {true, false}) {
                CProjectShape shape;
                shape.nFormat = nFormat;
                shape.nStart = 100;
                shape.nEnd = 100 + kCount;
                const std::string strFailing = "/(1, -(%x, " + std::to_string(100 + nFailAt) + "))";
                shape.formulae = {
                    {1, "a", bFirst ? strFailing : "*(%x, 2)", true, true, kDataSizeWord,
                     kByteOrderMostSignificantFirst, 7.0},
                    {2, "b", "+(%a, 1)", true, true, kDataSizeByte, kByteOrderMostSignificantFirst,
                     8.0},
                    {3, "c", bFirst ? "%x" : strFailing, true, true, kDataSizeDoubleWord,
                     kByteOrderLeastSignificantFirst, 9.0},
                };
                CTempDir inputs;
                CRunRecord expected;
                const CRunRecord got = ProductRun(shape, inputs.Path(""), {6, 8, 4},
                                                  {EValues::EachX, std::nullopt}, expected);
                ExpectSameRun(got, expected,
                              "format " + std::to_string(nFormat) + ", failing at X " +
                                  std::to_string(100 + nFailAt) +
                                  (bFirst ? " in the first formula" : " in the last formula"));
                ASSERT_TRUE(got.notice.has_value());
            }
        }
    }
}

// An observer that ends the run (serivox-gen --values --rows N, or a reader
// gone away) after the first X, at the edges of blocks and chunks and at the
// last X, with a failure after that X or before it: the run stops after that
// X exactly as the sequential run does, however the values are taken.
TEST(ParallelRun, AnObserverEndsTheRunAfterItsXAtEveryChunkEdge) {
    const std::int32_t kCount = 40;  // X 100 to 139, chunks of 8 in blocks of 4
    for (const int nFormat : {kFormatNone, kFormatRaw, kFormatAsmLf, kFormatPov}) {
        for (const EValues values : {EValues::EachX, EValues::Blocks, EValues::RowText}) {
            for (const std::uint64_t nStop : {0, 3, 4, 7, 8, 9, 15, 16, 31, 39}) {
                for (const std::int32_t nFailAt : {12, 39}) {
                    CProjectShape shape;
                    shape.nFormat = nFormat;
                    shape.nStart = 100;
                    shape.nEnd = 100 + kCount;
                    shape.formulae = {
                        {1, "a", "*(%x, 0.1)", true, true, kDataSizeWord,
                         kByteOrderMostSignificantFirst, 7.0},
                        {2, "b", "/(%a, -(%x, " + std::to_string(100 + nFailAt) + "))", true, true,
                         kDataSizeByte, kByteOrderMostSignificantFirst, 8.0},
                    };
                    CTempDir inputs;
                    CRunRecord expected;
                    const CRunRecord got =
                        ProductRun(shape, inputs.Path(""), {6, 8, 4}, {values, nStop}, expected);
                    ExpectSameRun(got, expected,
                                  "format " + std::to_string(nFormat) + ", way " +
                                      std::to_string(static_cast<int>(values)) + ", ended after " +
                                      std::to_string(nStop) + ", failing at " +
                                      std::to_string(nFailAt));
                    EXPECT_EQ(got.notice.has_value(), nStop >= static_cast<std::uint64_t>(nFailAt));
                }
            }
        }
    }
}

// A cancelled run keeps nothing of what it wrote, shows no box and says so.
TEST(ParallelRun, ACancelledRunStopsWithoutABox) {
    CTempDir dir;
    WriteBytes(dir.Path("out.raw"), "previous");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "*(%x, 3)", kDataSizeWord);
    const CProjectSettings settings =
        MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", "2000000000");
    // The observer cancels at the first position it hears.
    std::atomic<bool> bCancel = false;
    struct CCanceller : IGenerationObserver {
        std::atomic<bool>& bCancel;
        int nPositions = 0;
        explicit CCanceller(std::atomic<bool>& b) : bCancel(b) {}
        void OnProgressPosition(int) override {
            ++nPositions;
            bCancel = true;
        }
        void OnProgressText(const std::string&) override {}
    } canceller(bCancel);
    CGenerationRun run(project, settings, &canceller);
    run.SetCancelFlag(&bCancel);
    run.SetParallelism({4, 1024, 256});
    EXPECT_EQ(run.Run(), std::nullopt);
    EXPECT_TRUE(run.WasCancelled());
    EXPECT_FALSE(project.m_bError);
    EXPECT_EQ(run.GetCancelledX(), 1024) << "one chunk committed before the flag was seen";
    EXPECT_EQ(ReadBytes(dir.Path("out.raw")), "previous");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"out.raw"});
    EXPECT_EQ(canceller.nPositions, 1);
    EXPECT_EQ(project.m_formulas[0]->m_dValue, 3.0 * 1023);
}

// One power takes seconds at a base this close to 1; the default range of
// such formulae would hold a run for hours. The loop itself gives way, at
// every X and where parsing computes a call of constants.
TEST(ParallelRun, ACancelledRunDoesNotWaitForALongPowerLoop) {
    CWatchdog watchdog(std::chrono::seconds(60), "a cancelled run of long power loops");
    CTempDir dir;
    CProject constants = CProject::MakeEmpty();
    for (int i = 0; i < 25; ++i) {
        AddExpression(constants, "c" + std::to_string(i), "^(1.0000001, 99999999999)",
                      kDataSizeByte);
    }
    CProject perX = CProject::MakeEmpty();
    AddExpression(perX, "slow", "^(1.0000001, +(%x, 99999999999))", kDataSizeByte);
    const CProjectSettings settings = MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", "256");
    for (CProject* pProject : {&constants, &perX}) {
        for (const unsigned nThreads : {1u, 4u}) {
            std::atomic<bool> bCancel = false;
            CGenerationRun run(*pProject, settings, nullptr);
            run.SetCancelFlag(&bCancel);
            run.SetParallelism({nThreads, 0, 512});
            {
                const CSetLater canceller(bCancel, std::chrono::milliseconds(100));
                EXPECT_EQ(run.Run(), std::nullopt);
            }
            EXPECT_TRUE(run.WasCancelled());
            EXPECT_EQ(run.GetCancelledX(), 0);
            EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
        }
    }
}

// A run uses the processors it may run on, not all the machine has: a
// process pinned to one processor (taskset, a container's cpuset) counts one.
TEST(ParallelRun, CountsTheProcessorsOfItsAffinity) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(AvailableProcessors(), static_cast<unsigned>(CPU_COUNT(&all)));
    int nFirst = 0;
    while (!CPU_ISSET(nFirst, &all)) {
        ++nFirst;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(nFirst, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(AvailableProcessors(), 1u);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(all), &all), 0);
}

}  // namespace
