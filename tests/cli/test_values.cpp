// --values: the table of every formula's value at every X, its end at a
// calculation error, --rows, a closed pipe; and the progress line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "project_builder.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(m_dir.Path() / "in.bin", "\x0A\x14\x1E");
        CProject project = CProject::MakeEmpty();
        // Not included, so read but never written; Sum refers to it.
        AddFileInput(project, "In", "in.bin", kDataSizeByte, kByteOrderMostSignificantFirst, false);
        AddExpression(project, "Sum", "+(%in, %x)");
        AddExpression(project, "Inv", "/(1, -(%x, 3))", kDataSizeDoubleWord);
        SaveProject(Svx(), project, MakeSettings(kFormatAsm, "out.inc", "0", "6"));
    }

    fs::path Svx() const { return m_dir.Path() / "values.svx"; }

    CTempDir m_dir;
};

TEST_F(ValuesTest, ACalculationErrorEndsTheTableWithTheReport) {
    const CToolResult result = RunTool({"--values", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut,
              "X\tIn\tSum\tInv\n"
              "0\t10\t10\t-0.3333333333333333\n"
              "1\t20\t21\t-0.5\n"
              "2\t30\t32\t-1\n");
    EXPECT_EQ(result.strErr,
              "Calculation error...\nAn error has occured during the calculation of a formula. "
              "Details...\n\n------  Formula:  'Inv'  ------\nDivide by zero error!\n/(1, -(%x, "
              "3))\n\nX = 3.000000\nIn = 0.000000\nSum = 3.000000\n");
    EXPECT_FALSE(fs::exists(m_dir.Path() / "out.inc")) << "--values writes no file";

    // An error at the first X: the header alone, then the report.
    const CToolResult first = RunTool({"--values", "-r", "3:5", "values.svx"}, m_dir.Path());
    EXPECT_EQ(first.nExit, 1);
    EXPECT_EQ(first.strOut, "X\tIn\tSum\tInv\n");
    EXPECT_EQ(first.strErr.rfind("Calculation error...\n", 0), 0u) << first.strErr;
}

TEST_F(ValuesTest, OverridesAndRowsShapeTheTable) {
    CToolResult result = RunTool({"--values", "-r", "10:4:-2", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strErr, "");
    // The input is read item by item from its start, whatever X is; past its
    // end it gives 0.
    EXPECT_EQ(result.strOut,
              "X\tIn\tSum\tInv\n"
              "10\t10\t20\t0.14285714285714285\n"
              "8\t20\t28\t0.2\n"
              "6\t30\t36\t0.3333333333333333\n");

    result = RunTool({"--values", "--rows", "2", "-r", "4:1000000", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strErr, "");
    EXPECT_EQ(result.strOut, "X\tIn\tSum\tInv\n4\t10\t14\t1\n5\t20\t25\t0.5\n");

    result = RunTool({"--values", "--rows=0", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, "X\tIn\tSum\tInv\n");
}

TEST_F(ValuesTest, TheRunsChecksStillApply) {
    CToolResult result = RunTool({"--values", "-r", "3:3", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr,
              "Range Error...\nCheck the X range, the range start and end positions cannot be the "
              "same!\n");

    CProject project = CProject::MakeEmpty();
    AddExpression(project, "A", "%x", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
    SaveProject(m_dir.Path() / "none.svx", project, MakeSettings(kFormatAsm, "out.inc", "0", "6"));
    result = RunTool({"--values", "none.svx"}, m_dir.Path());
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr.rfind("Inclusion Error...\n", 0), 0u) << result.strErr;
}

TEST_F(ValuesTest, AClosedPipeEndsTheTableQuietly) {
    const auto start = std::chrono::steady_clock::now();
    const CToolResult result =
        RunToolReadingOneLine({"--values", "-r", "4:2000000000", "values.svx"}, m_dir.Path());
    EXPECT_EQ(result.strOut, "X\tIn\tSum\tInv\n");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strErr, "");
    // Two billion rows would take far longer: the tool stopped at the pipe.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Opens the writing end of the pipe at path once a reader has opened the
// other; fails the test when none has within ten seconds.
int OpenPipeForWriting(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        const int nFd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nFd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
            EXPECT_GE(nFd, 0) << path << " has no reader";
            return nFd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The progress display itself is tested with its own clock
// (test_progress_display.cpp); this is the tool putting it on a terminal only.
TEST_F(ValuesTest, ProgressGoesOnlyToATerminal) {
    // Two runs of a project whose one formula reads its items from a pipe:
    // each waits at its first item until the test writes them, so that both
    // outlast the half second after which the line appears.
    constexpr int kItems = 20;
    const std::vector<std::string> kRuns = {"terminal", "plain"};
    for (const std::string& strRun : kRuns) {
        fs::create_directory(m_dir.Path() / strRun);
        ASSERT_EQ(::mkfifo((m_dir.Path() / strRun / "in.fifo").c_str(), 0600), 0);
        CProject project = CProject::MakeEmpty();
        AddFileInput(project, "Slow", "in.fifo", kDataSizeByte, kByteOrderMostSignificantFirst,
                     true);
        SaveProject(m_dir.Path() / strRun / "slow.svx", project,
                    MakeSettings(kFormatRaw, "slow.raw", "0", std::to_string(kItems)));
    }
    CToolProcess terminalRun({"slow.svx"}, m_dir.Path() / "terminal",
                             CToolProcess::EStandardError::Terminal);
    CToolProcess plainRun({"slow.svx"}, m_dir.Path() / "plain",
                          CToolProcess::EStandardError::Captured);
    // A run opens its input only after its progress display has started its
    // clock, so once both pipes are open the wait counts for both.
    std::vector<int> pipes;
    for (const std::string& strRun : kRuns) {
        pipes.push_back(OpenPipeForWriting(m_dir.Path() / strRun / "in.fifo"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    for (const int nFd : pipes) {
        if (nFd >= 0) {
            EXPECT_EQ(::write(nFd, std::string(kItems, 'x').data(), kItems), kItems);
            ::close(nFd);
        }
    }
    const CToolResult plain = plainRun.Wait();
    const CToolResult terminal = terminalRun.Wait();

    EXPECT_EQ(plain.nExit, 0);
    EXPECT_EQ(plain.strErr, "");
    EXPECT_EQ(terminal.nExit, 0);
    EXPECT_NE(terminal.strErr.find("\rGenerating datafile... ["), std::string::npos)
        << terminal.strErr;
    EXPECT_NE(terminal.strErr.find("%"), std::string::npos);
    EXPECT_EQ(terminal.strErr.find("100%"), std::string::npos);
    // Cleared at the end: the line is overwritten with blanks and a return.
    ASSERT_GE(terminal.strErr.size(), 2u);
    EXPECT_EQ(terminal.strErr.back(), '\r');
    const size_t nLastReturn = terminal.strErr.find_last_of('\r', terminal.strErr.size() - 2);
    ASSERT_NE(nLastReturn, std::string::npos);
    EXPECT_EQ(terminal.strErr.find_first_not_of(' ', nLastReturn + 1), terminal.strErr.size() - 1);
    EXPECT_EQ(ReadBytes(m_dir.Path() / "terminal" / "slow.raw").size(),
              static_cast<size_t>(kItems));
}

}  // namespace
