// serivox-gen stopped by a signal, reading input files that are pipes and
// directories, running twice at once, and given an output that is a file it
// reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>

#include "archive/descriptor.h"
#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "project_builder.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// A project that copies the bytes of in.fifo to out.raw, X from 0 to nEnd.
void SaveCopyProject(const fs::path& dir, const std::string& strEnd) {
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "In", "in.fifo", kDataSizeByte, kByteOrderMostSignificantFirst, false);
    // The bytes of the file, 0 to 255: an unsigned byte holds each.
    AddExpression(project, "Copy", "%In", kDataSizeByte).m_bSigned = false;
    SaveProject(dir / "project.svx", project, MakeSettings(kFormatRaw, "out.raw", "0", strEnd));
}

std::string Pattern(std::size_t nBytes) {
    std::string bytes;
    for (std::size_t i = 0; i < nBytes; ++i) {
        bytes.push_back(static_cast<char>(i * 7 + i / 253));
    }
    return bytes;
}

// Writes bytes into the pipe of writer and waits until the tool has read
// every one of them, so that it then waits for more; false when they could
// not be written.
bool FeedAndWait(const CDescriptor& writer, const std::string& bytes) {
    if (!WriteAllToDescriptor(writer.Get(), bytes.data(), bytes.size()).Succeeded()) {
        return false;
    }
    int nUnread = 1;
    while (::ioctl(writer.Get(), FIONREAD, &nUnread) == 0 && nUnread > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Writes bytes into the pipe from a child process, which opens it once the
// tool has opened the other end.
pid_t FeedPipe(const fs::path& pipe, const std::string& bytes) {
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        const int nFd = ::open(pipe.c_str(), O_WRONLY);
        const bool bWritten =
            nFd >= 0 && WriteAllToDescriptor(nFd, bytes.data(), bytes.size()).Succeeded();
        ::_exit(bWritten ? 0 : 1);
    }
    return nChild;
}

bool ChildSucceeded(pid_t nChild) {
    int nStatus = 0;
    return ::waitpid(nChild, &nStatus, 0) == nChild && WIFEXITED(nStatus) &&
           WEXITSTATUS(nStatus) == 0;
}

class InterruptionTest : public testing::TestWithParam<int> {};

// The tool is stopped where it waits for more of its input: it has read and
// written a megabyte by then, into the file that would replace out.raw.
TEST_P(InterruptionTest, ASignalEndsTheRunAndLeavesThePreviousOutput) {
    const int nSignal = GetParam();
    CWatchdog watchdog(std::chrono::seconds(120), "serivox-gen interrupted by a signal");
    CTempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("in.fifo").c_str(), 0600), 0);
    WriteBytes(dir.Path("out.raw"), "previous");
    SaveCopyProject(dir.Path(), "100000000");

    CToolProcess tool({"project.svx"}, dir.Path(), CToolProcess::EStandardError::Captured);
    CDescriptor writer(::open(dir.Path("in.fifo").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(FeedAndWait(writer, Pattern(1 << 20)));
    tool.Signal(nSignal);
    const CToolResult result = tool.Wait();
    EXPECT_EQ(result.nExit, 128 + nSignal);
    EXPECT_EQ(result.strErr, "serivox-gen: interrupted; out.raw left as it was\n");
    EXPECT_EQ(ReadBytes(dir.Path("out.raw")), "previous");
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::set<std::string>{"in.fifo", "out.raw", "project.svx"}));
}

// With -o - the bytes that went out stay with the reader, and the tool says
// that they are incomplete.
TEST(InterruptionToStandardOutputTest, SaysThatWhatWentOutIsIncomplete) {
    CWatchdog watchdog(std::chrono::seconds(120), "serivox-gen -o - interrupted");
    CTempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("in.fifo").c_str(), 0600), 0);
    SaveCopyProject(dir.Path(), "100000000");

    CToolProcess tool({"-o", "-", "project.svx"}, dir.Path(),
                      CToolProcess::EStandardError::Captured);
    CDescriptor writer(::open(dir.Path("in.fifo").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsOpen());
    const std::string bytes = Pattern(1 << 20);
    ASSERT_TRUE(FeedAndWait(writer, bytes));
    tool.Signal(SIGINT);
    const CToolResult result = tool.Wait();
    EXPECT_EQ(result.nExit, 128 + SIGINT);
    EXPECT_EQ(result.strErr,
              "serivox-gen: interrupted; standard output got part of the output, which is "
              "incomplete\n");
    EXPECT_FALSE(result.strOut.empty());
    EXPECT_EQ(result.strOut, bytes.substr(0, result.strOut.size()));
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"in.fifo", "project.svx"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// As with <(...): the tool reads a pipe as it comes, to its end.
TEST(ToolInputTest, APipeFedByAnotherProcessIsReadAsAStream) {
    CWatchdog watchdog(std::chrono::seconds(120), "serivox-gen reading a pipe");
    CTempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("in.fifo").c_str(), 0600), 0);
    const std::string bytes = Pattern(300000);
    SaveCopyProject(dir.Path(), "300100");
    const pid_t nFeeder = FeedPipe(dir.Path("in.fifo"), bytes);
    const CToolResult result = RunTool({"project.svx"}, dir.Path());
    EXPECT_TRUE(ChildSucceeded(nFeeder));
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strErr, "");
    // Zeros once the pipe has ended.
    EXPECT_TRUE(ReadBytes(dir.Path("out.raw")) == bytes + std::string(100, '\0'));
}

TEST(ToolInputTest, AnInputNamedDevStdinReadsWhatIsPipedIn) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "In", "/dev/stdin", kDataSizeByte, kByteOrderMostSignificantFirst, false);
    AddExpression(project, "Next", "+(%In, 1)", kDataSizeByte);
    SaveProject(dir.Path("project.svx"), project, MakeSettings(kFormatRaw, "out.raw", "0", "4"));
    const CToolResult result = RunProgram(
        "sh", {"-c", std::string("printf ABC | ") + SERIVOX_GEN_PATH + " project.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(dir.Path("out.raw")), std::string("BCD\x01"));
}

TEST(ToolInputTest, ADirectoryAsInputFileIsAFileError) {
    CTempDir dir;
    ASSERT_EQ(::mkdir(dir.Path("in.fifo").c_str(), 0755), 0);
    SaveCopyProject(dir.Path(), "10");
    const CToolResult result = RunTool({"project.svx"}, dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr,
              "File Error...\nCannot open input file for formula 1:\nin.fifo\nIt is a "
              "directory.\nout.raw\n");
    EXPECT_FALSE(fs::exists(dir.Path("out.raw")));
}

// Once emptied for writing, the input would read as zeros and the project
// would be gone.
TEST(ToolInputTest, AnOutputThatIsTheProjectOrAnInputIsRefused) {
    CTempDir dir;
    WriteBytes(dir.Path("in.fifo"), "input");  // a plain file here
    SaveCopyProject(dir.Path(), "10");
    const std::string strProject = ReadBytes(dir.Path("project.svx"));
    const struct {
        const char* pszOutput;
        std::string strErr;
    } cases[] = {
        {"in.fifo",
         "File Error...\nThe output file is the same file as the input file of formula 1:\n"
         "in.fifo\nin.fifo\n"},
        {"./project.svx",
         "File Error...\nThe output file is the same file as the project file:\nproject.svx\n"
         "./project.svx\n"},
    };
    for (const auto& c : cases) {
        const CToolResult result = RunTool({"-o", c.pszOutput, "project.svx"}, dir.Path());
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.strErr, c.strErr);
        EXPECT_EQ(ReadBytes(dir.Path("in.fifo")), "input");
        EXPECT_TRUE(ReadBytes(dir.Path("project.svx")) == strProject);
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"in.fifo", "project.svx"}));
    }
}

TEST(ToolOutputTest, TwoRunsAtOnceEachLeaveOneWholeFile) {
    CTempDir dir;
    for (const char* pszValue : {"65", "66"}) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "A", pszValue, kDataSizeByte);
        SaveProject(dir.Path(std::string(pszValue) + ".svx"), project,
                    MakeSettings(kFormatRaw, "out.raw", "0", "3000000"));
    }
    CToolProcess first({"65.svx"}, dir.Path(), CToolProcess::EStandardError::Captured);
    CToolProcess second({"66.svx"}, dir.Path(), CToolProcess::EStandardError::Captured);
    EXPECT_EQ(first.Wait().nExit, 0);
    EXPECT_EQ(second.Wait().nExit, 0);
    const std::string bytes = ReadBytes(dir.Path("out.raw"));
    EXPECT_TRUE(bytes == std::string(3000000, 'A') || bytes == std::string(3000000, 'B'))
        << "a mix of both";
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"65.svx", "66.svx", "out.raw"}));
}

// Reads what is in the pipe, waiting up to nWaitMs for it; the bytes read, 0
// at its end, -1 when nothing came.
long ReadPipe(int nFd, int nWaitMs) {
    pollfd wait{nFd, POLLIN, 0};
    if (::poll(&wait, 1, nWaitMs) <= 0) {
        return -1;
    }
    char buffer[4096];
    const ssize_t n = ::read(nFd, buffer, sizeof buffer);
    return n < 0 ? -1 : static_cast<long>(n);
}

// The exports of arrays write their whole text once every X is computed. A
// signal while they do ends the writing at the next piece, as it ends the
// run between chunks. The output is a named pipe that the test reads: the
// first bytes tell that the tool has begun the text, and the pipe, left
// unread, holds it there.
TEST(InterruptionTest, ASignalWhileAnExportOfArraysIsWrittenEndsItAtTheNextPiece) {
    const CWatchdog watchdog(std::chrono::seconds(120), "an export interrupted as it is written");
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "Ramp", "%x", kDataSizeWord);
    SaveProject(dir.Path("project.svx"), project,
                MakeSettings(kFormatRaw, "out.raw", "0", "2000000"));
    for (const char* pszFormat : {"c", "vhdl", "rust"}) {
        SCOPED_TRACE(pszFormat);
        const std::string strOutput = dir.Path(std::string("out.") + pszFormat);
        ASSERT_EQ(::mkfifo(strOutput.c_str(), 0600), 0);
        // Open before the tool starts: a pipe without a reader is refused.
        CDescriptor reader(::open(strOutput.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader.IsOpen());
        const long nPipeBytes = ::fcntl(reader.Get(), F_GETPIPE_SZ);
        ASSERT_GT(nPipeBytes, 0);
        CToolProcess tool({"-f", pszFormat, "-o", strOutput, "--overwrite", "project.svx"},
                          dir.Path(), CToolProcess::EStandardError::Captured);
        long nRead = -1;
        while (nRead <= 0) {
            nRead = ReadPipe(reader.Get(), 100);
            ASSERT_NE(nRead, 0) << "the text ended before a byte was read";
        }
        tool.Signal(SIGINT);
        // What comes after the signal: what the pipe held, the rest of the
        // piece being written, and nothing more.
        long nAfter = 0;
        for (long n; (n = ReadPipe(reader.Get(), 100)) != 0;) {
            nAfter += n > 0 ? n : 0;
        }
        const CToolResult result = tool.Wait();
        EXPECT_EQ(result.nExit, 128 + SIGINT) << result.strErr;
        EXPECT_EQ(result.strErr.rfind("serivox-gen: interrupted; ", 0), 0u) << result.strErr;
        constexpr long kPieceBytes = 64 * 1024;
        EXPECT_LE(nAfter, nPipeBytes + 2 * kPieceBytes);
        ::unlink(strOutput.c_str());
    }
}

// The number of a process that has ended: what a run killed between linking
// its output in at a hidden name and the rename had.
pid_t GoneProcess() {
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        ::_exit(0);
    }
    int nStatus = 0;
    ::waitpid(nChild, &nStatus, 0);
    return nChild;
}

// What such a run left beside its output, or beside a frame it replaced, is
// removed by the next run on that target; the same name of a process that
// still runs stays.
TEST(Interruption, TheNextRunRemovesWhatARunKilledAtItsCommitLeft) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    SaveProject(dir.Path() / "project.svx", project, MakeSettings(kFormatRaw, "out.raw", "0", "3"));
    const std::string strGone = std::to_string(GoneProcess());
    for (const char* pszName : {"out.raw", "f00001.pov"}) {
        WriteBytes(dir.Path() / pszName, "old");
        WriteBytes(dir.Path() / ("." + std::string(pszName) + "." + strGone + "-1.tmp"), "half");
    }
    WriteBytes(dir.Path() / ".out.raw.1-1.tmp", "of a process that runs");
    const CToolResult raw = RunTool({"project.svx"}, dir.Path());
    ASSERT_EQ(raw.nExit, 0) << raw.strErr;
    const CToolResult frames = RunTool({"-f", "pov", "-o", "f.pov", "project.svx"}, dir.Path());
    ASSERT_EQ(frames.nExit, 0) << frames.strErr;
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::set<std::string>{".out.raw.1-1.tmp", "f00000.pov", "f00001.pov", "f00002.pov",
                                     "out.raw", "project.svx"}));
}

}  // namespace
