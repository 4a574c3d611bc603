// What a run leaves at its output: the new file only when the run ends with
// something to keep, the previous file (or its absence) otherwise and never a
// temporary file; the messages of the open step; links, permissions, files
// written in place, concurrent runs, frames, and outputs that are files the
// run reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "archive/file_replacement.h"
#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "generate/generation_run.h"
#include "support/formulae.h"
#include "support/notice_print.h"
#include "support/temp_dir.h"
#include "support/unprivileged_test.h"

namespace {

CProjectSettings RawSettings(const std::string& strOutput, const std::string& strEnd,
                             bool bOverwrite = true) {
    return MakeSettings(kFormatRaw, strOutput, "0", strEnd, "1", bOverwrite);
}

std::string NoticeText(const std::optional<CNotice>& notice) {
    return notice ? notice->strCaption + " " + notice->strText : "no box";
}

// The frame of formula a = X at x.
std::string FrameText(const std::string& strName, std::int32_t x) {
    return BuildFrameBanner(strName, BuildFrameLabel(x)) + "\n#declare a=" + std::to_string(x) +
           ".000000;" + std::string(kFrameTrailer);
}

// Sets the flag at the first position it hears: the run has committed one
// chunk by then.
class CCancelAtOnce : public IGenerationObserver {
public:
    explicit CCancelAtOnce(std::atomic<bool>& bCancel) : m_bCancel(bCancel) {}
    void OnProgressPosition(int) override { m_bCancel = true; }
    void OnProgressText(const std::string&) override {}

private:
    std::atomic<bool>& m_bCancel;
};

// The ways a run can end, and what each leaves at an output that held
// "previous" (or nothing).
enum class EEnding { Complete, CalculationError, InputFileFails, Cancelled, WriteFails };

struct CEndingCase {
    EEnding ending;
    const char* pszName;
};

// Runs the case in a child process, where the file size limit of a failing
// write cannot touch the tests; gives the box's text.
std::string RunEnding(EEnding ending, const std::string& strOutput, const std::string& strInputs) {
    const CUnprivilegedUser self{::geteuid(), ::getegid(), false};
    return RunAs(self,
                 [&] {
                     CProject project = CProject::MakeEmpty();
                     AddExpression(project, "a", "%x", kDataSizeByte);
                     AddExpression(
                         project, "b",
                         ending == EEnding::CalculationError ? "/(%x, -(%x, 3))" : "*(%x, 2)",
                         kDataSizeByte);
                     if (ending == EEnding::InputFileFails) {
                         AddFileInput(project, "in", strInputs + "missing.bin", kDataSizeByte);
                     }
                     std::string strEnd = "4";
                     if (ending == EEnding::Cancelled || ending == EEnding::WriteFails) {
                         strEnd = "2000000";  // 4 MB
                     }
                     std::atomic<bool> bCancel = false;
                     CCancelAtOnce canceller(bCancel);
                     if (ending == EEnding::WriteFails) {
                         const rlimit limit{1 << 20, 1 << 20};
                         ::setrlimit(RLIMIT_FSIZE, &limit);
                         std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the signal
                     }
                     const CProjectSettings settings = RawSettings(strOutput, strEnd);
                     CGenerationRun run(project, settings,
                                        ending == EEnding::Cancelled ? &canceller : nullptr);
                     run.SetCancelFlag(&bCancel);
                     const std::optional<CNotice> notice = run.Run();
                     return run.WasCancelled() ? std::string("cancelled") : NoticeText(notice);
                 })
        .value_or("the child could not start");
}

class RunOutputEnding : public testing::TestWithParam<std::tuple<CEndingCase, bool, bool>> {
protected:
    void TearDown() override { CFileReplacement::UseUnnamedTemporaryFiles(true); }
};

TEST_P(RunOutputEnding, KeepsWhatWasThereUnlessTheRunHasSomethingToKeep) {
    const auto& [c, bPrevious, bUnnamed] = GetParam();
    CFileReplacement::UseUnnamedTemporaryFiles(bUnnamed);
    CTempDir dir;
    CTempDir inputs;
    const std::string strOutput = dir.Path("out.raw");
    if (bPrevious) {
        WriteBytes(strOutput, "previous");
    }
    const std::string strText = RunEnding(c.ending, strOutput, inputs.Path(""));

    const std::string strKept =
        bPrevious ? "\nThe file that was there has been left as it was." : "";
    std::string strExpectedText = "no box";
    std::string strExpectedBytes = bPrevious ? "previous" : "";
    switch (c.ending) {
        case EEnding::Complete:
            strExpectedBytes = std::string("\0\0\x01\x02\x02\x04\x03\x06", 8);
            break;
        case EEnding::CalculationError:
            // A table cut short keeps nothing, as an interrupted run.
            strExpectedText =
                "Calculation error... An error has occured during the calculation of a formula. "
                "Details...\n\n------  Formula:  'b'  ------\nDivide by zero error!\n/(%x, -(%x, "
                "3))\n\nX = 3.000000\na = 3.000000";
            break;
        case EEnding::InputFileFails:
            strExpectedText = "File Error... Cannot open input file for formula 3:\n" +
                              inputs.Path("missing.bin") + "\n" + strOutput;
            break;
        case EEnding::Cancelled:
            strExpectedText = "cancelled";
            break;
        case EEnding::WriteFails:
            strExpectedText = "File Error... Error writing output file (err " +
                              std::to_string(EFBIG) + "):\n" + strOutput + "\nFile too large" +
                              strKept;
            break;
    }
    EXPECT_EQ(strText, strExpectedText);
    if (bPrevious || c.ending == EEnding::Complete) {
        EXPECT_TRUE(ReadBytes(strOutput) == strExpectedBytes)
            << ReadBytes(strOutput).size() << " bytes";
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"out.raw"});
    } else {
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{}) << "nothing is left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunOutputEnding,
    testing::Combine(testing::Values(CEndingCase{EEnding::Complete, "Complete"},
                                     CEndingCase{EEnding::CalculationError, "CalculationError"},
                                     CEndingCase{EEnding::InputFileFails, "InputFileFails"},
                                     CEndingCase{EEnding::Cancelled, "Cancelled"},
                                     CEndingCase{EEnding::WriteFails, "WriteFails"}),
                     testing::Bool(), testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).pszName) +
               (std::get<1>(info.param) ? "OverAFile" : "WhereNoneWas") +
               (std::get<2>(info.param) ? "Unnamed" : "Named");
    });

// Creates the output file once the run is under way.
class CCreateMeanwhile : public IGenerationObserver {
public:
    explicit CCreateMeanwhile(std::string strPath) : m_strPath(std::move(strPath)) {}
    void OnProgressPosition(int) override {
        if (!m_bDone) {
            m_bDone = true;
            WriteBytes(m_strPath, "appeared");
        }
    }
    void OnProgressText(const std::string&) override {}

private:
    std::string m_strPath;
    bool m_bDone = false;
};

// Nothing was there when the run began: a file that appears meanwhile is
// kept with Overwrite off and replaced whole with it on.
TEST(RunOutput, AFileThatAppearsDuringTheRunIsReplacedOnlyWithOverwriteOn) {
    for (const bool bOverwrite : {false, true}) {
        SCOPED_TRACE(bOverwrite ? "Overwrite on" : "Overwrite off");
        CTempDir dir;
        const std::string strOutput = dir.Path("out.raw");
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "65", kDataSizeByte);
        CCreateMeanwhile creator(strOutput);
        const CProjectSettings settings = RawSettings(strOutput, "100000", bOverwrite);
        CGenerationRun run(project, settings, &creator);
        run.SetParallelism({2, 1000, 100});
        if (bOverwrite) {
            EXPECT_EQ(run.Run(), std::nullopt);
            EXPECT_TRUE(ReadBytes(strOutput) == std::string(100000, 'A')) << "not whole";
        } else {
            EXPECT_EQ(run.Run(), MakeWarning("File Error...",
                                             "You have the 'Overwrite' option off and the output "
                                             "file already exists:\n" +
                                                 strOutput));
            EXPECT_EQ(ReadBytes(strOutput), "appeared");
        }
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"out.raw"});
    }
}

// The open step's messages and error numbers are those of creating the file
// (O_CREAT | O_EXCL) and, when it exists and Overwrite is on, of opening it
// again to truncate it; nothing is created when it fails.
TEST(RunOutput, TheOpenStepFailsAsOpeningTheFileDirectlyWould) {
    CTempDir dir;
    WriteBytes(dir.Path("file.txt"), "a file");
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
    const std::string strExists =
        "You have the 'Overwrite' option off and the output file already exists:";
    const auto opening = [](int nErrno) {
        return "Error opening output file (err " + std::to_string(nErrno) + "):";
    };
    const struct {
        std::string strPath;
        bool bOverwrite;
        std::string expected;
    } cases[] = {
        {dir.Path("no/such/folder.raw"), true, opening(ENOENT)},
        {dir.Path("no/such/folder.raw"), false, opening(ENOENT)},
        {dir.Path("file.txt/out.raw"), true, opening(ENOTDIR)},
        {dir.Path(std::string(300, 'n')), false, opening(ENAMETOOLONG)},
        {dir.Path("folder"), true,
         "Error re-opening output file (err " + std::to_string(EISDIR) + "):"},
        {dir.Path("folder"), false, strExists},
        {dir.Path("file.txt"), false, strExists},
        {dir.Path("dangling"), false, strExists},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "%x", kDataSizeByte);
        EXPECT_EQ(CGenerationRun(project, RawSettings(c.strPath, "3", c.bOverwrite), nullptr).Run(),
                  MakeWarning("File Error...", c.expected + "\n" + c.strPath));
    }
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::set<std::string>{"dangling", "file.txt", "folder"}));
    EXPECT_EQ(ReadBytes(dir.Path("file.txt")), "a file");
    EXPECT_TRUE(DirectoryEntries(dir.Path("folder")).empty());
}

TEST(RunOutput, TheReplacedFileKeepsItsModeAndALinkStaysALink) {
    CTempDir dir;
    const std::string strTarget = dir.Path("data.raw");
    const std::string strLink = dir.Path("link.raw");
    WriteBytes(strTarget, "previous");
    ASSERT_EQ(::chmod(strTarget.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("data.raw", strLink.c_str()), 0);
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "+(%x, 65)", kDataSizeByte);
    EXPECT_EQ(CGenerationRun(project, RawSettings(strLink, "3"), nullptr).Run(), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(ReadBytes(strTarget), "ABC");
    EXPECT_EQ(ModeOf(strTarget), 0640u);
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"data.raw", "link.raw"}));
}

TEST(RunOutput, AFileWithAnotherHardLinkIsWrittenInPlace) {
    CTempDir dir;
    const std::string strOutput = dir.Path("out.raw");
    WriteBytes(strOutput, "previous");
    ASSERT_EQ(::link(strOutput.c_str(), dir.Path("other.raw").c_str()), 0);
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "+(%x, 65)", kDataSizeByte);
    EXPECT_EQ(CGenerationRun(project, RawSettings(strOutput, "3"), nullptr).Run(), std::nullopt);
    EXPECT_EQ(ReadBytes(dir.Path("other.raw")), "ABC");
}

// A device has nothing to keep and must never be replaced by a file (as root
// the run could).
TEST(RunOutput, ADeviceIsWrittenDirectlyAndStaysADevice) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    EXPECT_EQ(CGenerationRun(project, RawSettings("/dev/null", "1000"), nullptr).Run(),
              std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Permissions, checked as a user whose permissions the system checks.
class RunOutputUnprivileged : public CUnprivilegedTest {
protected:
    // The box of a run of formula a = X + 65 into strOutput.
    static std::string RunInto(const std::string& strOutput) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "+(%x, 65)", kDataSizeByte);
        return NoticeText(CGenerationRun(project, RawSettings(strOutput, "3"), nullptr).Run());
    }
};

TEST_F(RunOutputUnprivileged, AWritableFileInAFolderTheUserMayNotWriteIsWrittenInPlace) {
    const std::string strFolder = m_dir.Path("locked");
    const std::string strOutput = m_dir.Path("locked/out.raw");
    const std::string strOut = RunUnprivileged([&] {
        ::mkdir(strFolder.c_str(), 0755);
        WriteBytes(strOutput, "previous");
        ::chmod(strFolder.c_str(), 0555);
        const std::string strText = RunInto(strOutput);
        // A new file is refused there, as creating it would be.
        const std::string strNew = RunInto(strFolder + "/new.raw");
        ::chmod(strFolder.c_str(), 0755);  // so that the folder can be removed
        return strText + "|" + strNew;
    });
    EXPECT_EQ(strOut, "no box|File Error... Error opening output file (err " +
                          std::to_string(EACCES) + "):\n" + strFolder + "/new.raw");
    EXPECT_EQ(ReadBytes(strOutput), "ABC");
    EXPECT_EQ(DirectoryEntries(strFolder), std::set<std::string>{"out.raw"});
}

TEST_F(RunOutputUnprivileged, AFileTheUserMayNotWriteIsRefusedAsReopeningItWouldBe) {
    const std::string strOutput = m_dir.Path("read-only.raw");
    const std::string strOut = RunUnprivileged([&] {
        WriteBytes(strOutput, "previous");
        ::chmod(strOutput.c_str(), 0444);
        return RunInto(strOutput);
    });
    EXPECT_EQ(strOut, "File Error... Error re-opening output file (err " + std::to_string(EACCES) +
                          "):\n" + strOutput);
    EXPECT_EQ(ReadBytes(strOutput), "previous");
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::set<std::string>{"read-only.raw"});
}

// Each run writes a whole file of its own bytes; whichever replaces the
// other last, the file is one of them, whole.
TEST(RunOutput, TwoConcurrentRunsEachLeaveOneCompleteOutput) {
    CTempDir dir;
    const std::string strOutput = dir.Path("shared.raw");
    // Both at once, A's and B's; their boxes.
    const auto runBoth = [&](bool bOverwrite) {
        std::optional<CNotice> notices[2];
        std::thread runs[2];
        for (int i = 0; i < 2; ++i) {
            runs[i] = std::thread([&, i] {
                CProject project = CProject::MakeEmpty();
                AddExpression(project, "a", i == 0 ? "65" : "66", kDataSizeByte);
                const CProjectSettings settings = RawSettings(strOutput, "1000000", bOverwrite);
                CGenerationRun run(project, settings, nullptr);
                run.SetParallelism({2, 4096, 512});
                notices[i] = run.Run();
            });
        }
        runs[0].join();
        runs[1].join();
        return std::pair(NoticeText(notices[0]), NoticeText(notices[1]));
    };
    const auto expectOneWhole = [&] {
        const std::string bytes = ReadBytes(strOutput);
        EXPECT_TRUE(bytes == std::string(1000000, 'A') || bytes == std::string(1000000, 'B'))
            << "a mix";
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"shared.raw"});
    };
    for (int nRound = 0; nRound < 4; ++nRound) {
        EXPECT_EQ(runBoth(true), std::pair(std::string("no box"), std::string("no box")));
        expectOneWhole();
    }
    // With Overwrite off and no file there, one run creates it and the other
    // finds it there.
    std::filesystem::remove(strOutput);
    const auto [strA, strB] = runBoth(false);
    const std::string strExists =
        "File Error... You have the 'Overwrite' option off and the output file already exists:\n" +
        strOutput;
    EXPECT_TRUE((strA == "no box" && strB == strExists) || (strB == "no box" && strA == strExists))
        << strA << "\n"
        << strB;
    expectOneWhole();
}

// Ends the run after the frames of n X.
class CCancelAfterFrames : public IGenerationObserver {
public:
    CCancelAfterFrames(std::atomic<bool>& bCancel, int n) : m_bCancel(bCancel), m_nLeft(n) {}
    void OnProgressPosition(int) override {}
    void OnProgressText(const std::string&) override {}
    bool OnEndOfX(std::int32_t, const CProject&) override {
        if (--m_nLeft == 0) {
            m_bCancel = true;
        }
        return true;
    }

private:
    std::atomic<bool>& m_bCancel;
    int m_nLeft;
};

// Cancelled among the first frames, and once unnamed files are made ahead
// of the frames: those made are whole, the others absent, and nothing else
// is left.
TEST(RunOutput, AnInterruptedRunLeavesEachFrameCompleteOrAbsent) {
    for (const int nFrames : {5, 40}) {
        SCOPED_TRACE(nFrames);
        CTempDir dir;
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "%x", kDataSizeByte);
        CProjectSettings settings = RawSettings(dir.Path("f.pov"), "100");
        settings.m_nFormat = kFormatPov;
        std::atomic<bool> bCancel = false;
        CCancelAfterFrames canceller(bCancel, nFrames);
        CGenerationRun run(project, settings, &canceller);
        run.SetCancelFlag(&bCancel);
        EXPECT_EQ(run.Run(), std::nullopt);
        ASSERT_TRUE(run.WasCancelled());
        EXPECT_EQ(run.GetCancelledX(), nFrames);
        std::set<std::string> expected;
        for (int x = 0; x < nFrames; ++x) {
            const std::string strName = BuildFrameFileName(dir.Path("f.pov"), x);
            expected.insert(std::filesystem::path(strName).filename());
            EXPECT_EQ(ReadBytes(strName), FrameText(strName, x));
        }
        EXPECT_EQ(DirectoryEntries(dir.Path()), expected);
    }
}

// What is at the name of a frame before it is made, and when it got there.
enum class EFrameName { AFile, ADanglingLink, AFileThatAppears };

// Puts a file at a frame's name at the end of the X before, once the run has
// made the frames up to it.
class CCreateAtEndOfX : public IGenerationObserver {
public:
    CCreateAtEndOfX(std::int32_t x, std::string strPath) : m_x(x), m_strPath(std::move(strPath)) {}
    void OnProgressPosition(int) override {}
    void OnProgressText(const std::string&) override {}
    bool OnEndOfX(std::int32_t x, const CProject&) override {
        if (x == m_x) {
            WriteBytes(m_strPath, "appeared");
        }
        return true;
    }

private:
    std::int32_t m_x;
    std::string m_strPath;
};

// What is at the name, Overwrite, whether unnamed files can be made, and the
// frame whose name is taken: one of the first, or one made once the run
// makes its unnamed files ahead.
using CFrameNameCase = std::tuple<EFrameName, bool, bool, std::int32_t>;

class RunOutputFrameName : public testing::TestWithParam<CFrameNameCase> {
protected:
    void TearDown() override { CFileReplacement::UseUnnamedTemporaryFiles(true); }
};

// Frames are made the quick way where their names are free; a name that is
// taken, before the run or during it, gets what any output gets: with
// Overwrite off the message and the file kept, with it on a whole new frame
// in its place (at the end of a link). Nothing else is left in the folder,
// whether unnamed files can be made there or not.
TEST_P(RunOutputFrameName, ATakenNameIsKeptWithoutOverwriteAndReplacedWholeWithIt) {
    const auto& [there, bOverwrite, bUnnamed, nTaken] = GetParam();
    CFileReplacement::UseUnnamedTemporaryFiles(bUnnamed);
    CTempDir dir;
    const std::string strOutput = dir.Path("f.pov");
    const auto frame = [&](std::int32_t x) { return BuildFrameFileName(strOutput, x); };
    if (there == EFrameName::AFile) {
        WriteBytes(frame(nTaken), "previous");
        ASSERT_EQ(::chmod(frame(nTaken).c_str(), 0604), 0);
    } else if (there == EFrameName::ADanglingLink) {
        ASSERT_EQ(::symlink("later.pov", frame(nTaken).c_str()), 0);
    }
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    const std::int32_t nEnd = nTaken + 2;
    CProjectSettings settings = RawSettings(strOutput, std::to_string(nEnd), bOverwrite);
    settings.m_nFormat = kFormatPov;
    CCreateAtEndOfX creator(nTaken - 1, frame(nTaken));
    CGenerationRun run(project, settings,
                       there == EFrameName::AFileThatAppears ? &creator : nullptr);
    const std::optional<CNotice> notice = run.Run();

    const std::int32_t nMade = bOverwrite ? nEnd : nTaken;  // whole new frames
    std::set<std::string> entries;
    for (std::int32_t x = 0; x < nMade; ++x) {
        if (x != nTaken) {
            EXPECT_EQ(ReadBytes(frame(x)), FrameText(frame(x), x)) << x;
        }
        entries.insert(std::filesystem::path(frame(x)).filename());
    }
    entries.insert(std::filesystem::path(frame(nTaken)).filename());
    if (bOverwrite) {
        EXPECT_EQ(notice, std::nullopt) << NoticeText(notice);
        const std::string strAtTaken =
            there == EFrameName::ADanglingLink ? dir.Path("later.pov") : frame(nTaken);
        EXPECT_EQ(ReadBytes(strAtTaken), FrameText(frame(nTaken), nTaken));
        if (there == EFrameName::AFile) {
            EXPECT_EQ(ModeOf(frame(nTaken)), 0604u);
        }
        if (there == EFrameName::ADanglingLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(frame(nTaken)));
            entries.insert("later.pov");
        }
    } else {
        EXPECT_EQ(notice, MakeWarning("Calculation error...",
                                      "An error has occured during the calculation of a formula. "
                                      "Details...\n\n------  Formula:  'a'  ------\nYou have the "
                                      "'Overwrite' option off and the output file already "
                                      "exists:\n" +
                                          frame(nTaken) + BuildFrameLabel(nTaken) +
                                          "\n\nX = " + std::to_string(nTaken - 1) + ".000000"));
        if (there == EFrameName::ADanglingLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(frame(nTaken)));
        } else {
            EXPECT_EQ(ReadBytes(frame(nTaken)),
                      there == EFrameName::AFile ? "previous" : "appeared");
        }
    }
    EXPECT_EQ(DirectoryEntries(dir.Path()), entries) << "no temporary file is left";
}

std::string FrameNameCaseName(const testing::TestParamInfo<CFrameNameCase>& info) {
    static const char* const kThere[] = {"AFile", "ADanglingLink", "AFileThatAppears"};
    return std::string(kThere[static_cast<int>(std::get<0>(info.param))]) + "AtFrame" +
           std::to_string(std::get<3>(info.param)) +
           (std::get<1>(info.param) ? "Overwrite" : "NoOverwrite") +
           (std::get<2>(info.param) ? "Unnamed" : "Named");
}

INSTANTIATE_TEST_SUITE_P(TakenNames, RunOutputFrameName,
                         testing::Combine(testing::Values(EFrameName::AFile,
                                                          EFrameName::ADanglingLink,
                                                          EFrameName::AFileThatAppears),
                                          testing::Bool(), testing::Bool(), testing::Values(2, 40)),
                         FrameNameCaseName);

// ---- Outputs that are files the run reads ----

struct CSameFileCase {
    const char* pszName;
    // Prepares the folder; returns the output file text.
    std::function<std::string(const CTempDir&)> prepare;
    int nFormat;
    const char* pszRole;        // "the input file of formula 2"
    const char* pszReadFile;    // the file read, as the project names it
    std::string strFrameShown;  // for frames: the frame named, with its label
};

void PrintTo(const CSameFileCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class RunOutputSameFile : public testing::TestWithParam<CSameFileCase> {};

TEST_P(RunOutputSameFile, AnOutputThatIsAFileTheRunReadsIsRefusedBeforeAnythingIsWritten) {
    const CSameFileCase& c = GetParam();
    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), "input bytes");
    WriteBytes(dir.Path("in00003.pov"), "input bytes");
    WriteBytes(dir.Path("project.svx"), "project bytes");
    ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
    const std::string strOutput = c.prepare(dir);
    const std::set<std::string> entries = DirectoryEntries(dir.Path());
    const std::map<std::string, std::string> files = ReadTree(dir.Path());

    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    AddFileInput(project, "in", dir.Path(c.pszReadFile), kDataSizeByte);
    CProjectSettings settings = RawSettings(strOutput, "10");
    settings.m_nFormat = c.nFormat;
    CGenerationRun run(project, settings, nullptr);
    run.SetFileRules({dir.Path("project.svx"), false});
    const std::string strRead = std::string(c.pszRole) == "the project file"
                                    ? dir.Path("project.svx")
                                    : dir.Path(c.pszReadFile);
    const std::string strShown = c.strFrameShown.empty() ? strOutput : dir.Path(c.strFrameShown);
    EXPECT_EQ(run.Run(),
              MakeWarning("File Error...", std::string("The ") +
                                               (c.nFormat == kFormatPov ? "frame" : "output") +
                                               " file is the same file as " + c.pszRole + ":\n" +
                                               strRead + "\n" + strShown));
    EXPECT_EQ(DirectoryEntries(dir.Path()), entries) << "no file created";
    EXPECT_EQ(ReadTree(dir.Path()), files) << "no file written";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RunOutputSameFile,
    testing::Values(
        CSameFileCase{"TheInputFileItself", [](const CTempDir& d) { return d.Path("in.bin"); },
                      kFormatRaw, "the input file of formula 2", "in.bin", ""},
        CSameFileCase{"TheInputThroughAnotherPath",
                      [](const CTempDir& d) { return d.Path("sub/../in.bin"); }, kFormatAsm,
                      "the input file of formula 2", "in.bin", ""},
        CSameFileCase{"AHardLinkToTheInput",
                      [](const CTempDir& d) {
                          ::link(d.Path("in.bin").c_str(), d.Path("other.bin").c_str());
                          return d.Path("other.bin");
                      },
                      kFormatRaw, "the input file of formula 2", "in.bin", ""},
        CSameFileCase{"ALinkToTheProject",
                      [](const CTempDir& d) {
                          ::symlink("project.svx", d.Path("out.raw").c_str());
                          return d.Path("out.raw");
                      },
                      kFormatAsmLf, "the project file", "in.bin", ""},
        CSameFileCase{"TheProjectFileWhenNeitherExists",
                      [](const CTempDir& d) {
                          std::filesystem::remove(d.Path("project.svx"));
                          return d.Path("sub/../project.svx");
                      },
                      kFormatRaw, "the project file", "in.bin", ""},
        CSameFileCase{"AFrameNamedAsTheInput", [](const CTempDir& d) { return d.Path("in.pov"); },
                      kFormatPov, "the input file of formula 2", "in00003.pov",
                      "in00003.pov   (frame 3)"},
        CSameFileCase{"AFrameThatIsAHardLinkOfTheInput",
                      [](const CTempDir& d) {
                          ::link(d.Path("in.bin").c_str(), d.Path("f00007.pov").c_str());
                          return d.Path("f.pov");
                      },
                      kFormatPov, "the input file of formula 2", "in.bin",
                      "f00007.pov   (frame 7)"}),
    [](const testing::TestParamInfo<CSameFileCase>& info) { return info.param.pszName; });

// Not even the frames before it are made.
TEST(RunOutput, AFrameThatLinksToAnInputIsRefusedBeforeAnyFrameIsWritten) {
    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), "input bytes");
    ASSERT_EQ(::symlink("in.bin", dir.Path("f00002.pov").c_str()), 0);
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    AddFileInput(project, "in", dir.Path("in.bin"), kDataSizeByte);
    CProjectSettings settings = RawSettings(dir.Path("f.pov"), "5");
    settings.m_nFormat = kFormatPov;
    EXPECT_EQ(CGenerationRun(project, settings, nullptr).Run(),
              MakeWarning("File Error...",
                          "The frame file is the same file as the input file of "
                          "formula 2:\n" +
                              dir.Path("in.bin") + "\n" + dir.Path("f00002.pov") + "   (frame 2)"));
    EXPECT_EQ(ReadBytes(dir.Path("in.bin")), "input bytes");
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"f00002.pov", "in.bin"}));
}

}  // namespace
