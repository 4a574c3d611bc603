// The table of --values in the tool's own process: the run's workers make its
// lines and the table writes a chunk of them at a time, and yet the table,
// the report and every formula's m_dValue are those of a table written line
// by line from the formulae after every X, as it stops after --rows N lines
// (at the edges of chunks too) or at a write that fails (a reader gone away,
// a file that can grow no more).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/text_output.h"
#include "cli/values_table.h"
#include "support/file_size_limit.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// Where the text goes: a file (that can grow by at most nLimit bytes when
// given), or a pipe whose reader has gone away.
struct CSink {
    enum class EKind { File, ClosedPipe } kind = EKind::File;
    std::optional<rlim_t> nLimit;
    std::string Describe() const {
        return kind == EKind::ClosedPipe ? "a closed pipe"
               : nLimit                  ? "a file limited to " + std::to_string(*nLimit) + " bytes"
                                         : "a file";
    }
};

// Runs write(output) into the sink and returns what reached it (nothing for
// the pipe).
template <typename Write>
std::string WriteInto(const CSink& sink, Write write) {
    if (sink.kind == CSink::EKind::ClosedPipe) {
        int pipe[2];
        EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        ::close(pipe[0]);
        // As the tool does: a closed pipe is a failed write, not a signal.
        const auto pfnOld = std::signal(SIGPIPE, SIG_IGN);
        {
            CTextOutput output(pipe[1]);
            write(output);
            EXPECT_FALSE(output.Flush());
            EXPECT_TRUE(output.ReaderGone());
        }
        std::signal(SIGPIPE, pfnOld);
        ::close(pipe[1]);
        return {};
    }
    CTempDir dir;
    const int nFd = ::open(dir.Path("table.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(nFd, 0);
    {
        std::optional<CFileSizeLimit> limit;
        if (sink.nLimit) {
            limit.emplace(*sink.nLimit);
        }
        CTextOutput output(nFd);
        write(output);
        (void)output.Flush();
    }
    ::close(nFd);
    return ReadBytes(dir.Path("table.txt"));
}

// Lines of random lengths from 1 to nMaxLength bytes, each ending in a line
// feed.
std::vector<std::string> RandomLines(std::size_t nCount, int nMaxLength, std::uint32_t nSeed) {
    std::mt19937 random(nSeed);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < nCount; ++i) {
        const int nLength = std::uniform_int_distribution<int>(1, nMaxLength)(random);
        lines.push_back(std::string(static_cast<std::size_t>(nLength - 1), 'a' + i % 26) + "\n");
    }
    return lines;
}

// Writes the lines at once and one by one into every kind of sink, after
// some bytes already in the buffer.
void ExpectLinesWrittenAsOneByOne(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    const std::vector<CSink> sinks = {
        {CSink::EKind::File, std::nullopt},
        {CSink::EKind::ClosedPipe, std::nullopt},
        {CSink::EKind::File, 0},
        {CSink::EKind::File, 65536},
        {CSink::EKind::File, 65537},
        {CSink::EKind::File, 200000},
    };
    for (const CSink& sink : sinks) {
        for (const std::size_t nBefore : {0, 100, 65535}) {
            for (const bool bFlushEachWrite : {false, true}) {
                const std::string strCase = sink.Describe() + ", " + std::to_string(nBefore) +
                                            " bytes before" +
                                            (bFlushEachWrite ? ", flushed at each write" : "");
                if (bFlushEachWrite && (nBefore != 100 || !sink.nLimit)) {
                    continue;  // one write per line: a few cases are enough
                }
                std::optional<std::size_t> nFailedOneByOne;
                const std::string oneByOne = WriteInto(sink, [&](CTextOutput& output) {
                    output.SetFlushEachWrite(bFlushEachWrite);
                    output.Write(std::string(nBefore, '-'));
                    for (std::size_t i = 0; i < lines.size() && !nFailedOneByOne; ++i) {
                        if (!output.Write(lines[i])) {
                            nFailedOneByOne = i;
                        }
                    }
                });
                std::optional<std::size_t> nFailedAtOnce;
                const std::string atOnce = WriteInto(sink, [&](CTextOutput& output) {
                    output.SetFlushEachWrite(bFlushEachWrite);
                    output.Write(std::string(nBefore, '-'));
                    nFailedAtOnce = output.WriteLines(text);
                });
                EXPECT_EQ(nFailedAtOnce, nFailedOneByOne) << strCase;
                EXPECT_EQ(atOnce, oneByOne) << strCase;
                EXPECT_EQ(nFailedOneByOne.has_value(),
                          sink.kind == CSink::EKind::ClosedPipe || sink.nLimit.has_value())
                    << strCase;
            }
        }
    }
}

TEST(TextOutput, WritingLinesAtOnceFailsAtTheLineThatWritingThemOneByOneFailsAt) {
    // About 300 KB of lines of random lengths, and lines of 16 bytes, after
    // which the buffer is exactly full at times.
    for (const std::vector<std::string>& lines :
         {RandomLines(3000, 200, 42u), std::vector<std::string>(20000, "0123456789abcde\n")}) {
        ExpectLinesWrittenAsOneByOne(lines);
    }
}

// The table as it was written before the run made its lines: one line after
// every X, from the values in the formulae.
class CLineByLineTable : public IGenerationObserver {
public:
    CLineByLineTable(const CProject& project, CTextOutput& output,
                     std::optional<std::uint64_t> nRows)
        : m_project(project), m_output(output), m_nRows(nRows) {}

    void OnProgressPosition(int) override { WriteHeader(); }
    void OnProgressText(const std::string&) override {}
    bool OnEndOfX(std::int32_t x, const CProject& project) override {
        WriteHeader();
        if (m_nRows && m_nWritten >= *m_nRows) {
            return false;
        }
        char buffer[32];
        std::string line(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
        for (const auto& pFormula : project.m_formulas) {
            line += '\t';
            line.append(buffer,
                        std::to_chars(buffer, buffer + sizeof buffer, pFormula->m_dValue).ptr);
        }
        ++m_nWritten;
        if (!m_output.Write(line + "\n")) {
            return false;
        }
        return !(m_nRows && m_nWritten >= *m_nRows);
    }

private:
    void WriteHeader() {
        if (m_bHeaderWritten) {
            return;
        }
        m_bHeaderWritten = true;
        std::string line = "X";
        for (const auto& pFormula : m_project.m_formulas) {
            line += "\t" + pFormula->m_strName;
        }
        m_output.Write(line + "\n");
    }

    const CProject& m_project;
    CTextOutput& m_output;
    std::optional<std::uint64_t> m_nRows;
    bool m_bHeaderWritten = false;
    std::uint64_t m_nWritten = 0;
};

struct CTableRun {
    std::string table;
    std::optional<CNotice> notice;
    std::vector<std::uint64_t> values;  // every formula's m_dValue after the run, as bits
};

// A file input and two expressions, the last failing at X 4000; about 35
// bytes a line, so that the buffer is written out twice before that X.
CProject TableProject(const CTempDir& dir) {
    std::string items;
    for (int i = 0; i < 3000; ++i) {
        items.push_back(static_cast<char>(i * 7));
    }
    WriteBytes(dir.Path("in.bin"), items);
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "In", dir.Path("in.bin"), kDataSizeByte);
    AddExpression(project, "a", "*(%x, 0.37)");
    AddExpression(project, "b", "/(+(%a, %in), -(%x, 4000))", kDataSizeDoubleWord);
    return project;
}

CTableRun RunTable(const CSink& sink, std::optional<std::uint64_t> nRows, bool bLineByLine) {
    CTempDir dir;
    CProject project = TableProject(dir);
    CProjectSettings settings = MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", "6000");
    CTableRun run;
    run.table = WriteInto(sink, [&](CTextOutput& output) {
        if (bLineByLine) {
            settings.m_nFormat = kFormatNone;
            CLineByLineTable table(project, output, nRows);
            CGenerationRun generation(project, settings, &table);
            generation.SetParallelism({1, 0, 512});
            run.notice = generation.Run();
        } else {
            // Chunks of 8 X in blocks of 4 on four threads.
            run.notice = RunValuesTable(project, settings, output, nRows, nullptr, {4, 8, 4});
        }
    });
    for (const auto& pFormula : project.m_formulas) {
        run.values.push_back(std::bit_cast<std::uint64_t>(pFormula->m_dValue));
    }
    return run;
}

TEST(ValuesTable, EndsWhereATableWrittenLineByLineEnds) {
    const std::vector<CSink> sinks = {
        {CSink::EKind::File, std::nullopt},
        {CSink::EKind::ClosedPipe, std::nullopt},
        {CSink::EKind::File, 100000},  // the second write of the buffer fails
    };
    const std::vector<std::optional<std::uint64_t>> rows = {
        std::nullopt, 0, 1, 7, 8, 9, 16, 17, 3999, 4000, 4001,
    };
    for (const CSink& sink : sinks) {
        for (const std::optional<std::uint64_t>& nRows : rows) {
            const std::string strCase = sink.Describe() + ", --rows " +
                                        (nRows ? std::to_string(*nRows) : std::string("none"));
            const CTableRun got = RunTable(sink, nRows, false);
            const CTableRun expected = RunTable(sink, nRows, true);
            EXPECT_EQ(got.table, expected.table) << strCase;
            EXPECT_EQ(got.notice, expected.notice) << strCase;
            EXPECT_EQ(got.values, expected.values) << strCase;
            // The cases are what they say: the report only past the failing
            // X, and the limited file shorter than the table.
            const bool bReachesFailure =
                sink.kind == CSink::EKind::File && !sink.nLimit && (!nRows || *nRows > 4000);
            EXPECT_EQ(expected.notice.has_value(), bReachesFailure) << strCase;
            if (sink.nLimit && (!nRows || *nRows > 4000)) {
                EXPECT_EQ(expected.table.size(), *sink.nLimit) << strCase;
            }
        }
    }
}

}  // namespace
