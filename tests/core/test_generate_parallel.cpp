// Runs in chunks on several threads against a literal sequential run: X by
// X, formula by formula, with the literal evaluator, the one-value encoders
// and one read per item, written out here as the run is described. Random
// projects of every format (references forward and, in damaged files,
// backward; file inputs; failures at random X; frames that cannot be
// created), run with one thread and with several threads and small chunks,
// must give the same files, the same box, the same m_dValue in every formula,
// the same percentages and positions and the same X handed to the observer.
#include <gtest/gtest.h>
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

#include "generate/encoders.h"
#include "generate/generation_run.h"
#include "support/formulae.h"
#include "support/reference_evaluator.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// A project as data, so that the same one can be built for every run.
struct CFormulaShape {
    std::uint32_t nId;
    std::string strName;
    std::string strExpression;  // for a file input: the file name in the directory
    bool bIsFormula = true;
    bool bIncluded = true;
    int nDataSize = kDataSizeByte;
    int nByteOrder = kByteOrderMostSignificantFirst;
    double dValue = 0.0;  // before the run
    std::string strPov = "#declare %NAME=%VALUE";
};

struct CProjectShape {
    std::vector<CFormulaShape> formulae;
    int nFormat = kFormatRaw;
    std::int32_t nStart = 0;
    std::int32_t nEnd = 10;
    std::int32_t nStep = 1;
    bool bOverwrite = true;
    // Format 3: the index of an X whose frame file exists beforehand.
    std::optional<std::int32_t> nBlockedFrame;
};

CProject Build(const CProjectShape& shape, const std::string& strDir) {
    CProject project = CProject::MakeEmpty(1000);
    for (const CFormulaShape& f : shape.formulae) {
        auto pFormula = std::make_unique<CFormula>(f.nId);
        pFormula->m_strName = f.strName;
        pFormula->m_strExpression = f.bIsFormula ? f.strExpression : strDir + "/" + f.strExpression;
        pFormula->m_bIsFormula = f.bIsFormula;
        pFormula->m_bIncluded = f.bIncluded;
        pFormula->m_nDataSize = f.nDataSize;
        pFormula->m_nByteOrder = f.nByteOrder;
        pFormula->m_dValue = f.dValue;
        pFormula->m_strPovString = f.strPov;
        project.m_formulas.push_back(std::move(pFormula));
    }
    return project;
}

CProjectSettings Settings(const CProjectShape& shape, const std::string& strDir) {
    CProjectSettings settings;
    settings.m_nFormat = shape.nFormat;
    settings.m_bOverwrite = shape.bOverwrite;
    settings.m_strOutputFile = strDir + (shape.nFormat == kFormatPov ? "/frame.pov" : "/out.dat");
    settings.m_strRangeStart = std::to_string(shape.nStart);
    settings.m_strRangeEnd = std::to_string(shape.nEnd);
    settings.m_strRangeStep = std::to_string(shape.nStep);
    return settings;
}

// What a run leaves and tells.
struct CRunRecord {
    std::optional<CNotice> notice;
    std::map<std::string, std::string> files;  // by name within the directory
    std::vector<std::uint64_t> values;         // every m_dValue's bits
    std::vector<std::string> texts;
    std::vector<int> positions;  // each position once
    std::vector<std::int32_t> xs;
};

std::string Describe(const CRunRecord& record) {
    std::string text = record.notice ? record.notice->strCaption + ": " + record.notice->strText
                                     : std::string("no box");
    text += "\nfiles:";
    for (const auto& [name, bytes] : record.files) {
        text += " " + name + " (" + std::to_string(bytes.size()) + ")";
    }
    text += "\nX observed: " + std::to_string(record.xs.size()) +
            ", texts: " + std::to_string(record.texts.size()) +
            ", positions: " + std::to_string(record.positions.size());
    return text;
}

void ExpectSameRun(const CRunRecord& got, const CRunRecord& expected, const std::string& strCase) {
    EXPECT_EQ(got.notice, expected.notice) << strCase;
    EXPECT_EQ(got.files.size(), expected.files.size()) << strCase;
    for (const auto& [name, bytes] : expected.files) {
        const auto it = got.files.find(name);
        ASSERT_NE(it, got.files.end()) << strCase << ": no " << name;
        ASSERT_TRUE(it->second == bytes)
            << strCase << ": " << name << " differs, " << it->second.size() << " bytes instead of "
            << bytes.size();
    }
    EXPECT_EQ(got.values, expected.values) << strCase;
    EXPECT_EQ(got.texts, expected.texts) << strCase;
    EXPECT_EQ(got.positions, expected.positions) << strCase;
    EXPECT_EQ(got.xs, expected.xs) << strCase;
}

void RecordProgress(CRunRecord& record, std::int64_t nDone, std::int64_t nSpan,
                    std::int64_t& nLastPercent) {
    const auto nPosition = static_cast<int>(nDone * 10000 / nSpan);
    if (record.positions.empty() || record.positions.back() != nPosition) {
        record.positions.push_back(nPosition);
    }
    const std::int64_t nPercent = nDone * 100 / nSpan;
    if (nPercent != nLastPercent) {
        nLastPercent = nPercent;
        record.texts.push_back(std::to_string(nPercent) + "%");
    }
}

void RecordValues(CRunRecord& record, const CProject& project) {
    for (const auto& pFormula : project.m_formulas) {
        record.values.push_back(std::bit_cast<std::uint64_t>(pFormula->m_dValue));
    }
}

std::string ReportText(const CProject& project, const CFormula* pFailing, std::int32_t x) {
    std::string text =
        "An error has occured during the calculation of a formula. Details...\n\n------  "
        "Formula:  '" +
        (pFailing ? pFailing->m_strName : std::string()) + "'  ------\n" + project.m_strError +
        "\n\nX = " + FormatFixed(x, 6);
    for (const auto& pFormula : project.m_formulas) {
        if (pFailing != nullptr && pFormula->m_nId < pFailing->m_nId) {
            text += "\n" + pFormula->m_strName + " = " + FormatFixed(pFormula->m_dValue, 6);
        }
    }
    return text;
}

// The sequential run as described, in memory. Checks and files that cannot
// be opened are not its business: the projects here pass them.
CRunRecord ReferenceRun(const CProjectShape& shape, const std::string& strDir) {
    CProject project = Build(shape, strDir);
    const CProjectSettings settings = Settings(shape, strDir);
    CReferenceEvaluator evaluator(project, settings);
    std::map<std::string, std::string> inputs;
    for (const CFormulaShape& f : shape.formulae) {
        if (!f.bIsFormula) {
            inputs[f.strExpression] = ReadBytes(strDir + "/" + f.strExpression);
        }
    }
    CRunRecord record;
    std::string out;
    if (shape.nFormat == kFormatAsm || shape.nFormat == kFormatAsmLf) {
        out = BuildAsmBanner(settings.m_strOutputFile);
    }
    const std::int64_t nSpan = static_cast<std::int64_t>(shape.nEnd) - shape.nStart;
    std::int64_t nLastPercent = -1;
    const CFormula* pFailing = nullptr;
    std::int32_t nFailingX = 0;
    std::uint64_t k = 0;
    for (std::int64_t x = shape.nStart;
         !project.m_bError && (shape.nStep > 0 ? x < shape.nEnd : x > shape.nEnd);
         x += shape.nStep, ++k) {
        const auto nX = static_cast<std::int32_t>(x);
        int nRowSize = 10000;
        std::string frame;
        std::string strFrameName;
        if (shape.nFormat == kFormatPov) {
            strFrameName = BuildFrameFileName(settings.m_strOutputFile, nX);
            if (shape.nBlockedFrame == static_cast<std::int64_t>(k)) {
                project.ReportError(
                    "You have the 'Overwrite' option off and the output file already exists:\n" +
                    strFrameName + BuildFrameLabel(nX));
                if (pFailing == nullptr) {
                    nFailingX = nX;
                }
                break;
            }
            frame = BuildFrameBanner(strFrameName, BuildFrameLabel(nX));
        }
        for (const auto& pFormula : project.m_formulas) {
            if (project.m_bError) {
                break;
            }
            CFormula& formula = *pFormula;
            pFailing = &formula;
            if (formula.m_bIsFormula) {
                formula.m_dValue = evaluator.Evaluate(formula.m_strExpression, nX, formula.m_nId);
            } else {
                const std::string& bytes =
                    inputs[formula.m_strExpression.substr(strDir.size() + 1)];
                const int nSize = DataSizeBytes(formula.m_nDataSize);
                std::uint32_t value = 0;
                for (int b = 0; b < nSize; ++b) {
                    const std::size_t nAt =
                        k * static_cast<std::size_t>(nSize) +
                        static_cast<std::size_t>(
                            formula.m_nByteOrder == kByteOrderMostSignificantFirst ? b
                                                                                   : nSize - 1 - b);
                    value = value << 8 |
                            (nAt < bytes.size() ? static_cast<unsigned char>(bytes[nAt]) : 0u);
                }
                formula.m_dValue = value;
            }
            nFailingX = nX;
            if (formula.m_bIncluded) {
                const std::uint32_t bits = static_cast<std::uint32_t>(
                    static_cast<std::uint64_t>(ValueToInteger(formula.m_dValue)));
                const int nSize = DataSizeBytes(formula.m_nDataSize);
                if (shape.nFormat == kFormatRaw) {
                    for (int b = 0; b < nSize; ++b) {
                        const int nByte = formula.m_nByteOrder == kByteOrderMostSignificantFirst
                                              ? nSize - 1 - b
                                              : b;
                        out.push_back(static_cast<char>(bits >> (8 * nByte)));
                    }
                } else if ((shape.nFormat == kFormatAsm || shape.nFormat == kFormatAsmLf) &&
                           nSize > 0) {
                    static const char* kDirectives[] = {"DB", "DW", "DD"};
                    out += formula.m_nDataSize == nRowSize
                               ? std::string(", ")
                               : "\n\t" + std::string(kDirectives[formula.m_nDataSize]) + "\t";
                    out += FormatAsmLiteral(formula.m_dValue, formula.m_nDataSize);
                    nRowSize = formula.m_nDataSize;
                } else if (shape.nFormat == kFormatPov) {
                    if (formula.m_strName[0] >= '0' && formula.m_strName[0] <= '9') {
                        project.ReportError(
                            "Cannot save a formula name starting with a number to a POV file!");
                    }
                    frame += formula.ExpandPovString();
                }
            }
            RecordProgress(record, x - shape.nStart, nSpan, nLastPercent);
        }
        if (shape.nFormat == kFormatAsmLf) {
            out += "\n";
        }
        if (shape.nFormat == kFormatPov) {
            record.files[std::filesystem::path(strFrameName).filename()] =
                frame + std::string(kFrameTrailer);
        }
        if (!project.m_bError) {
            record.xs.push_back(nX);
        }
    }
    if (shape.nFormat >= kFormatRaw && shape.nFormat <= kFormatAsmLf) {
        record.files["out.dat"] = out;
    }
    if (project.m_bError) {
        record.notice =
            MakeWarning("Calculation error...", ReportText(project, pFailing, nFailingX));
    }
    RecordValues(record, project);
    return record;
}

class CRecordingObserver : public IGenerationObserver {
public:
    CRecordingObserver(CRunRecord& record, bool bEachX) : m_record(record), m_bEachX(bEachX) {}
    void OnProgressPosition(int nPosition) override { m_record.positions.push_back(nPosition); }
    void OnProgressText(const std::string& strText) override { m_record.texts.push_back(strText); }
    bool ObservesEachX() const override { return m_bEachX; }
    bool OnEndOfX(std::int32_t x, const CProject&) override {
        m_record.xs.push_back(x);
        return true;
    }

private:
    CRunRecord& m_record;
    bool m_bEachX;
};

// Runs the project in a fresh copy of the directory's inputs.
CRunRecord ProductRun(const CProjectShape& shape, const std::string& strInputs,
                      const CRunParallelism& parallelism, bool bEachX, CRunRecord& expected) {
    CTempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(strInputs)) {
        std::filesystem::copy(entry.path(), dir.Path(entry.path().filename()));
    }
    if (shape.nBlockedFrame) {
        const std::int64_t x =
            shape.nStart + *shape.nBlockedFrame * static_cast<std::int64_t>(shape.nStep);
        WriteBytes(BuildFrameFileName(dir.Path("frame.pov"), static_cast<std::int32_t>(x)), "old");
    }
    expected = ReferenceRun(shape, dir.Path(""));
    CProject project = Build(shape, dir.Path(""));
    CRunRecord record;
    CRecordingObserver observer(record, bEachX);
    const CProjectSettings settings = Settings(shape, dir.Path(""));
    CGenerationRun run(project, settings, &observer);
    run.SetParallelism(parallelism);
    record.notice = run.Run();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
        const std::string name = entry.path().filename();
        if (!std::filesystem::exists(strInputs + "/" + name)) {
            record.files[name] = ReadBytes(entry.path());
        }
    }
    if (shape.nBlockedFrame) {
        // The file that was there is no output of the run.
        const std::int64_t x =
            shape.nStart + *shape.nBlockedFrame * static_cast<std::int64_t>(shape.nStep);
        record.files.erase(
            std::filesystem::path(BuildFrameFileName("frame.pov", static_cast<std::int32_t>(x))));
    }
    RecordValues(record, project);
    if (!bEachX) {
        record.xs = expected.xs;  // not observed
    }
    return record;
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
        for (std::size_t w = 0; w < std::size(kWays); ++w) {
            const std::string strCase = "project " + std::to_string(nProject) + ", way " +
                                        std::to_string(w) + ", format " +
                                        std::to_string(shape.nFormat);
            CRunRecord expected;
            const CRunRecord got =
                ProductRun(shape, inputs.Path(""), kWays[w], (nProject + w) % 2 == 0, expected);
            ExpectSameRun(got, expected,
                          strCase + "\n" + Describe(got) + "\nexpected\n" + Describe(expected));
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// A failure at the first X, at the edges of blocks and chunks and at the
// last X, in the first and in the last formula: the output ends exactly
// where the sequential run ends it.
TEST(ParallelRun, AFailureInsideAChunkEndsTheOutputWhereTheSequentialRunEndsIt) {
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
                const CRunRecord got =
                    ProductRun(shape, inputs.Path(""), {6, 8, 4}, true, expected);
                ExpectSameRun(got, expected,
                              "format " + std::to_string(nFormat) + ", failing at X " +
                                  std::to_string(100 + nFailAt) +
                                  (bFirst ? " in the first formula" : " in the last formula"));
                ASSERT_TRUE(got.notice.has_value());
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
    CProjectSettings settings;
    settings.m_nFormat = kFormatRaw;
    settings.m_strOutputFile = dir.Path("out.raw");
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "2000000000";
    settings.m_strRangeStep = "1";
    settings.m_bOverwrite = true;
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
    CProjectSettings settings;
    settings.m_nFormat = kFormatRaw;
    settings.m_strOutputFile = dir.Path("out.raw");
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "256";
    settings.m_strRangeStep = "1";
    for (CProject* pProject : {&constants, &perX}) {
        for (const unsigned nThreads : {1u, 4u}) {
            std::atomic<bool> bCancel = false;
            CGenerationRun run(*pProject, settings, nullptr);
            run.SetCancelFlag(&bCancel);
            run.SetParallelism({nThreads, 0, 512});
            std::thread canceller([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                bCancel = true;
            });
            EXPECT_EQ(run.Run(), std::nullopt);
            canceller.join();
            EXPECT_TRUE(run.WasCancelled());
            EXPECT_EQ(run.GetCancelledX(), 0);
            EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
        }
    }
}

}  // namespace
