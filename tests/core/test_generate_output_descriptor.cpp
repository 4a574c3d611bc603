// A run whose one file goes to a given descriptor (serivox-gen -o -): the
// bytes a file would get, with no file and no temporary file made; a failure
// after some bytes went out leaves the output incomplete and says so, one
// before leaves it untouched; a failed write names standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "format/format_table.h"
#include "generate/generation_run.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// A byte and a word a X, or two words (the memory formats want one size).
CProject Project(const char* pszSecond = "*(%x, 3)", std::int32_t nFirstSize = kDataSizeByte) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "wave", "-(%x, 1)", nFirstSize);
    AddExpression(project, "ramp", pszSecond, kDataSizeWord);
    return project;
}

struct CDescriptorRun {
    std::optional<CNotice> box;
    bool bIncomplete = false;
};

// Runs project in format into the descriptor nFd; the output file text names
// strOutput.
CDescriptorRun RunInto(CProject& project, const CFormatRow& format, int nFd,
                       const std::string& strOutput, const std::string& strEnd) {
    const CProjectSettings settings = MakeSettings(kFormatRaw, strOutput, "0", strEnd);
    CFormatOptions options;
    options.strProjectFile = "p.svx";
    options.nOutputFd = nFd;
    CGenerationRun run(project, settings, nullptr);
    run.SetFormat(MakeOutputFormat(format, {project, settings, options}));
    CDescriptorRun result;
    result.box = run.Run();
    result.bIncomplete = run.OutputIncomplete();
    return result;
}

TEST(OutputDescriptor, GetsTheBytesOfTheFileAndNoFileIsMade) {
    for (const CFormatRow* pFormat : ExportFormats()) {
        SCOPED_TRACE(std::string(pFormat->name));
        CTempDir dir;
        const std::string strOutput = dir.Path("t" + std::string(pFormat->extension));
        CProject fileProject = Project("*(%x, 3)", kDataSizeWord);
        CFormatOptions options;
        options.strProjectFile = "p.svx";
        const CProjectSettings settings = MakeSettings(kFormatRaw, strOutput, "0", "40");
        CGenerationRun fileRun(fileProject, settings, nullptr);
        fileRun.SetFormat(MakeOutputFormat(*pFormat, {fileProject, settings, options}));
        ASSERT_EQ(fileRun.Run(), std::nullopt);
        std::string expected = ReadBytes(strOutput);
        // The recipe says how the bytes were made: to standard output.
        const std::string strCommand = "-o '" + strOutput + "' -r 0:40:1 --overwrite";
        if (const std::size_t nAt = expected.find(strCommand); nAt != std::string::npos) {
            expected.replace(nAt, strCommand.size(), "-o - -r 0:40:1");
        }
        std::filesystem::remove(strOutput);

        const std::string strSink = dir.Path("sink");
        const int nFd = ::open(strSink.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(nFd, 0);
        CProject project = Project("*(%x, 3)", kDataSizeWord);
        const CDescriptorRun run = RunInto(project, *pFormat, nFd, strOutput, "40");
        ::close(nFd);
        EXPECT_EQ(run.box, std::nullopt);
        EXPECT_FALSE(run.bIncomplete);
        EXPECT_EQ(ReadBytes(strSink), expected);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"sink"});
    }
}

TEST(OutputDescriptor, AFailureAfterBytesWentOutLeavesItIncomplete) {
    const CFormatRow& raw = *FindFormat("raw");
    CTempDir dir;
    const struct {
        const char* pszSecond;  // fails at X = 300000, or at once
        bool bIncomplete;
    } cases[] = {{"/(1, -(%x, 300000))", true}, {"/(1, 0)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszSecond);
        const std::string strSink = dir.Path("sink");
        const int nFd = ::open(strSink.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(nFd, 0);
        CProject project = Project(c.pszSecond);
        const CDescriptorRun run = RunInto(project, raw, nFd, dir.Path("t.dat"), "400000");
        ::close(nFd);
        ASSERT_TRUE(run.box.has_value());
        EXPECT_EQ(run.box->strCaption, "Calculation error...");
        EXPECT_EQ(run.bIncomplete, c.bIncomplete);
        const std::string bytes = ReadBytes(strSink);
        // What went out is the start of the file, X by X: 3 bytes each.
        EXPECT_EQ(bytes.empty(), !c.bIncomplete);
        EXPECT_LE(bytes.size(), 300001u * 3);
        EXPECT_EQ(bytes.size() % 3, 0u);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("t.dat")));
    }
}

TEST(OutputDescriptor, AFailedWriteNamesStandardOutput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody reads: the write fails with EPIPE
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    CProject project = Project();
    const CDescriptorRun run = RunInto(project, *FindFormat("asm"), fds[1], "t.inc", "40");
    std::signal(SIGPIPE, previous);
    ::close(fds[1]);
    ASSERT_TRUE(run.box.has_value());
    EXPECT_EQ(run.box->strCaption, "File Error...");
    EXPECT_TRUE(run.box->strText.starts_with("Error writing output file (err " +
                                             std::to_string(EPIPE) + "):\nstandard output\n"))
        << run.box->strText;
}

}  // namespace
