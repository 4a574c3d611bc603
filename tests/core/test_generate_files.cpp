// A new output file, the read-ahead input files and "Use Size".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "archive/descriptor.h"
#include "generate/generation_run.h"
#include "generate/input_files.h"
#include "support/formulae.h"
#include "support/set_later.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// Items nFirst to nFirst + n - 1 of the formula at list index nFormula, as
// a run reads them: their bytes, then their values.
void ReadValues(CInputFiles& inputs, std::size_t nFormula, std::uint64_t nFirst, std::size_t n,
                double* out) {
    // The raw bytes live only for this call, so both steps run here: ReadItems fills the buffer
    // and ItemValues turns it into doubles. Both get the same nFormula, because the item size and
    // byte order belong to that formula. The caller provides room for n doubles at out.
    std::vector<unsigned char> bytes;
    inputs.ReadItems(nFormula, nFirst, n, bytes);
    inputs.ItemValues(nFormula, bytes.data(), n, out);
}

TEST(OutputFile, ANewFileHasOrdinaryPermissions) {
    CTempDir dir;
    const std::string strPath = dir.Path("new.raw");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    // The mask belongs to the whole process and differs between environments, so the test fixes it
    // for the run and puts the old one back straight after. Under 022 the usual creation mode 0666
    // becomes 0644; a file left with the 0600 of a private temporary file would fail the check
    // below.
    const mode_t oldMask = ::umask(022);
    const std::optional<CNotice> notice =
        CGenerationRun(project, MakeSettings(kFormatRaw, strPath, "0", "3"), nullptr).Run();
    ::umask(oldMask);
    EXPECT_EQ(notice, std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
    // st_mode also carries the file type: a regular file with these permissions has 0100644, and
    // the mask 0777 leaves 0644 of it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The values that a run would read from a file, X after X.
std::vector<double> ReadValues(const std::string& bytes, int nDataSize, int nByteOrder,
                               int nCount) {
    CTempDir dir;
    const std::string strPath = dir.Path("in.bin");
    WriteBytes(strPath, bytes);
    CProject project = CProject::MakeEmpty();
    CFormula& formula = AddFileInput(project, "in", strPath, nDataSize, nByteOrder);
    CInputFiles inputs(project);
    // The opening returns no result here. A failure shows in the project's m_bError and
    // m_strError, and a success in the formula's m_nInputFile, which holds the open descriptor and
    // goes back to 0 when the files are closed.
    inputs.OpenInputFiles();
    EXPECT_FALSE(project.m_bError) << project.m_strError;
    EXPECT_GT(formula.m_nInputFile, 0);
    std::vector<double> values(static_cast<std::size_t>(nCount));
    // Items are asked for one at a time in rising order, and nCount may go beyond the data. Three
    // bytes read as four words give one whole item, one with a single byte, and two with none.
    for (int i = 0; i < nCount; ++i) {
        ReadValues(inputs, 0, static_cast<std::uint64_t>(i), 1,
                   &values[static_cast<std::size_t>(i)]);
    }
    inputs.CloseInputFiles();
    EXPECT_EQ(formula.m_nInputFile, 0);
    return values;
}

TEST(InputFiles, ItemsCombineInTheByteOrderAndEndInZeros) {
    // Bytes missing from the last item count as zeros in their own places. With AB CD EF as words,
    // the second item is EF and a missing byte: EF00 with the most significant byte first, 00EF
    // with the least significant first. The FF and 80 cases show that items are unsigned: FF FF
    // gives 65535, not -1, and 80 gives 128.
    const struct {
        // The cases fill this from string literals, which end at their first zero byte. Data that
        // contains a zero byte would need a string built with an explicit length.
        std::string bytes;
        int nSize;
        int nOrder;
        std::vector<double> expected;
    } cases[] = {
        {"\xAB\xCD\xEF", kDataSizeWord, kByteOrderMostSignificantFirst, {0xABCD, 0xEF00, 0, 0}},
        {"\xAB\xCD\xEF", kDataSizeWord, kByteOrderLeastSignificantFirst, {0xCDAB, 0xEF, 0, 0}},
        {"\xFF\xFF", kDataSizeWord, kByteOrderMostSignificantFirst, {65535, 0}},
        {"\xFF\xFF", kDataSizeWord, kByteOrderLeastSignificantFirst, {65535, 0}},
        {"\x80", kDataSizeByte, kByteOrderMostSignificantFirst, {128, 0}},
        {"\x80", kDataSizeByte, kByteOrderLeastSignificantFirst, {128, 0}},
        {"\x01\x23\x45\x67\xFF\xFF\xFF\xFF",
         kDataSizeDoubleWord,
         kByteOrderMostSignificantFirst,
         {0x01234567, 4294967295.0, 0}},
        {"\x01\x23\x45\x67\x89",
         kDataSizeDoubleWord,
         kByteOrderLeastSignificantFirst,
         {0x67452301, 0x89, 0}},
        // A code that names no size reads nothing.
        {"\x01\x02", 3, kByteOrderMostSignificantFirst, {0, 0}},
    };
    // The length of the expected list decides how many items are read, so the zeros at the end of
    // a case are what make it read past the end of its file.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadValues(c.bytes, c.nSize, c.nOrder, static_cast<int>(c.expected.size())),
                  c.expected)
            << "size " << c.nSize << " order " << c.nOrder;
    }
}

// Items of a regular file are read in blocks in any order; those of a pipe,
// which arrive in pieces of other sizes, strictly forward. Both give the
// values of item by item reads, with zeros after the end.
TEST(InputFiles, BlocksComeFromAnywhereInARegularFileAndForwardFromAPipe) {
    std::string bytes;
    // The length is no multiple of four. Items 0 to 2500 are whole, item 2501 has the three bytes
    // 10004 to 10006 and a zero, and later items are all zeros. The last block covers items 2100
    // to 2799, so the end of the data falls inside it.
    for (std::size_t i = 0; i < 10007; ++i) {
        // The cast keeps the low byte. i * 7 alone would repeat every 256 bytes, and a read from
        // an offset wrong by 256 would go unnoticed; i / 256 shifts each such stretch by one, so
        // byte 0 is 0 and byte 256 is 1.
        bytes.push_back(static_cast<char>(i * 7 + i / 256));
    }
    constexpr std::size_t kBlock = 700;
    constexpr std::size_t kBlocks = 4;  // past the end of the file
    std::vector<double> expected;
    for (std::size_t k = 0; k < kBlock * kBlocks; ++k) {
        // The expected values are worked out from the string itself, without CInputFiles. Each
        // step moves the earlier bytes up by eight bits, which is the most significant first order
        // given to both formulae below. Item 0 has the bytes 0, 7, 14 and 21 and becomes
        // 0x00070E15.
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t nAt = k * 4 + b;
            value = value << 8 | (nAt < bytes.size() ? static_cast<unsigned char>(bytes[nAt]) : 0);
        }
        // A double holds every 32-bit unsigned value exactly, so the lists can be compared for
        // equality without a tolerance.
        expected.push_back(value);
    }

    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), bytes);
    const std::string strPipe = dir.Path("in.pipe");
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
    // The writer opens its end once the pipe has a reader, maybe after the
    // first read has begun to wait.
    std::thread writer([&] {
        const int nFd = ::open(strPipe.c_str(), O_WRONLY | O_CLOEXEC);
        // 333 is 83 * 4 + 1, so pieces do not end where items do: item 83 has its first byte in
        // the first piece and the other three in the second. The last piece is the 17 bytes that
        // remain after 30 full ones.
        for (std::size_t nAt = 0; nFd >= 0 && nAt < bytes.size(); nAt += 333) {
            const std::string piece = bytes.substr(nAt, 333);
            (void)WriteAllToDescriptor(nFd, piece.data(), piece.size());
        }
        ::close(nFd);
    });
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "file", dir.Path("in.bin"), kDataSizeDoubleWord,
                 kByteOrderMostSignificantFirst);
    AddFileInput(project, "pipe", strPipe, kDataSizeDoubleWord, kByteOrderMostSignificantFirst);
    // The second argument allows streams; without it the pipe would be refused at the opening.
    CInputFiles inputs(project, true);
    inputs.OpenInputFiles();
    ASSERT_FALSE(project.m_bError) << project.m_strError;
    // One pipe is enough to make the answer false for the whole set, although the first formula
    // reads a regular file.
    EXPECT_FALSE(inputs.CanReadAnywhere());

    std::vector<double> file(kBlock * kBlocks);
    std::vector<double> pipe(kBlock * kBlocks);
    // Block 2 starts at item 1400, before anything earlier has been read, and block 0 then goes
    // back. Each block is stored at its own place in the result, so the order of reading must not
    // show in the comparison.
    for (std::size_t nBlock : {2u, 0u, 3u, 1u}) {
        ReadValues(inputs, 0, nBlock * kBlock, kBlock, file.data() + nBlock * kBlock);
    }
    for (std::size_t nBlock = 0; nBlock < kBlocks; ++nBlock) {
        ReadValues(inputs, 1, nBlock * kBlock, kBlock, pipe.data() + nBlock * kBlock);
    }
    writer.join();
    EXPECT_EQ(file, expected);
    EXPECT_EQ(pipe, expected);
}

TEST(InputFiles, FormulaeNamingOneFileReadItIndependently) {
    CTempDir dir;
    const std::string strPath = dir.Path("shared.bin");
    WriteBytes(strPath, "\x01\x02\x03");
    CProject project = CProject::MakeEmpty();
    // This reference is still used after the next formula is added, so the project must keep its
    // formulae at fixed addresses while its list grows. Other tests here rely on the same rule.
    CFormula& first =
        AddFileInput(project, "a", strPath, kDataSizeByte, kByteOrderMostSignificantFirst);
    // The last argument leaves this formula out of the included ones. It gets a descriptor all the
    // same.
    CFormula& second =
        AddFileInput(project, "b", strPath, kDataSizeByte, kByteOrderMostSignificantFirst, false);
    CInputFiles inputs(project);
    inputs.OpenInputFiles();
    EXPECT_NE(first.m_nInputFile, second.m_nInputFile);
    // The items of each formula's own descriptor, read in turn.
    const auto item = [&](std::size_t nFormula, std::uint64_t k) {
        double dValue = 0;
        ReadValues(inputs, nFormula, k, 1, &dValue);
        return dValue;
    };
    EXPECT_EQ(item(0, 0), 1);
    // Formula 0 has moved on to its second item before formula 1 asks for its first, and then goes
    // on to its third. Neither may notice the position the other has reached in the shared file.
    EXPECT_EQ(item(0, 1), 2);
    EXPECT_EQ(item(1, 0), 1);
    EXPECT_EQ(item(0, 2), 3);
}

TEST(InputFiles, AMissingFileStopsTheOpeningAndEveryOpenedFileIsClosed) {
    CTempDir dir;
    WriteBytes(dir.Path("here.bin"), "x");
    CProject project = CProject::MakeEmpty();
    CFormula& opened = AddFileInput(project, "a", dir.Path("here.bin"), kDataSizeByte,
                                    kByteOrderMostSignificantFirst);
    // This formula needs no file but still counts in the numbering, so the missing file below
    // belongs to formula 3. The formula after that one names a file that exists, which shows that
    // the opening stops at the first failure instead of skipping it.
    AddExpression(project, "e", "1", kDataSizeByte);
    const std::string strMissing = dir.Path("missing.bin");
    CFormula& missing =
        AddFileInput(project, "m", strMissing, kDataSizeByte, kByteOrderMostSignificantFirst);
    CFormula& after = AddFileInput(project, "z", dir.Path("here.bin"), kDataSizeByte,
                                   kByteOrderMostSignificantFirst);
    {
        CInputFiles inputs(project);
        inputs.OpenInputFiles();
        EXPECT_TRUE(project.m_bError);
        EXPECT_EQ(project.m_strError, "Cannot open input file for formula 3:\n" + strMissing);
        // The failure does not undo earlier openings: this descriptor stays open until
        // CloseInputFiles is called.
        EXPECT_NE(opened.m_nInputFile, 0);
        EXPECT_EQ(missing.m_nInputFile, 0);
        EXPECT_EQ(after.m_nInputFile, 0);
        // The number is copied first because closing sets the field to 0. With the copy, fcntl can
        // ask the system itself, and it answers -1 for a descriptor that is not open.
        const int nFd = opened.m_nInputFile;
        inputs.CloseInputFiles();
        EXPECT_EQ(opened.m_nInputFile, 0);
        EXPECT_EQ(::fcntl(nFd, F_GETFD), -1);  // the descriptor is really closed
    }
    // With the error flag already set nothing is opened.
    CInputFiles inputs(project);
    // The flag is still set from the first attempt, since closing the files does not clear it. So
    // even here.bin, which exists and opened before, is not opened now.
    inputs.OpenInputFiles();
    EXPECT_EQ(opened.m_nInputFile, 0);
}

TEST(InputFiles, TheOpenFailureGivesTheFormulaNumberAsASignedNumber) {
    CTempDir dir;
    const std::string strMissing = dir.Path("missing.bin");
    const struct {
        std::uint32_t nId;
        const char* expected;
    } cases[] = {
        {7u, "7"},
        {2147483647u, "2147483647"},
        {2147483648u, "-2147483648"},
        {4294967295u, "-1"},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        // The next formula added takes this number, so it has to be set before AddFileInput. The
        // message shows the same 32 bits read as a signed number: 2147483648 is 2^31 and appears
        // as -2147483648, and 4294967295 appears as -1.
        project.m_nNextId = c.nId;
        AddFileInput(project, "m", strMissing, kDataSizeByte, kByteOrderMostSignificantFirst);
        CInputFiles inputs(project);
        inputs.OpenInputFiles();
        EXPECT_EQ(project.m_strError, std::string("Cannot open input file for formula ") +
                                          c.expected + ":\n" + strMissing);
    }
}

// A read that fails is no end of the file: the run ends with a File Error
// box that names the input and the system's reason, and keeps nothing (the
// first address of this process's memory is never mapped, so reading it
// fails with EIO). Included or not, on one thread or four, in a format of
// one file or of frames.
TEST(InputFiles, AReadThatFailsEndsTheRunWithAFileError) {
    CTempDir dir;
    for (const int nFormat : {kFormatRaw, kFormatPov}) {
        for (const bool bIncluded : {true, false}) {
            for (const unsigned nThreads : {1u, 4u}) {
                SCOPED_TRACE(std::to_string(nFormat) + (bIncluded ? " included " : " excluded ") +
                             std::to_string(nThreads));
                const std::string strOutput = dir.Path("out.dat");
                // The file is written afresh for each combination, so a run that replaced or
                // removed it cannot hide behind an earlier one.
                WriteBytes(strOutput, "previous");
                CProject project = CProject::MakeEmpty();
                // A formula that needs no file comes first, so the message has to find the right
                // one and name formula 2. The 5 in the expected text is EIO on Linux.
                AddExpression(project, "a", "%x", kDataSizeByte);
                AddFileInput(project, "m", "/proc/self/mem", kDataSizeWord,
                             kByteOrderMostSignificantFirst, bIncluded);
                const CProjectSettings settings = MakeSettings(nFormat, strOutput, "0", "5000");
                CGenerationRun run(project, settings, nullptr);
                run.SetParallelism({nThreads, 256});
                EXPECT_EQ(run.Run(), MakeWarning("File Error...",
                                                 "Error reading input file for formula 2 (err 5):\n"
                                                 "/proc/self/mem\nInput/output error\n" +
                                                     strOutput));
                EXPECT_EQ(ReadBytes(strOutput), "previous");
                EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"out.dat"}));
                // The run closes its input files on failure too. The index counts from 0, so this
                // is the formula the message calls 2.
                EXPECT_EQ(project.GetFormula(1)->m_nInputFile, 0);
            }
        }
    }
}

// What a file is decides whether a run may read it: a directory never, a
// pipe or a character device only where streams are allowed. A pipe without
// a writer once held the open for ever: the watchdog ends such a hang.
TEST(InputFiles, ADirectoryOrAStreamTheRunMayNotReadIsRefusedWithItsReason) {
    CWatchdog watchdog(std::chrono::seconds(60), "opening input files that are no regular files");
    CTempDir dir;
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    const std::string strStream =
        ", which can be read only once, as its data comes: serivox-gen reads such a file, the "
        "window only regular files.";
    const struct {
        std::string strPath;
        bool bStreams;
        std::string strReason;  // empty: opened
    } cases[] = {
        {dir.Path("folder"), false, "It is a directory."},
        {dir.Path("folder"), true, "It is a directory."},
        {dir.Path("pipe"), false, "It is a named pipe" + strStream},
        {dir.Path("pipe"), true, ""},
        {"/dev/zero", false, "It is a character device" + strStream},
        {"/dev/zero", true, ""},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        CFormula& formula = AddFileInput(project, "in", c.strPath, kDataSizeByte);
        CInputFiles inputs(project, c.bStreams);
        inputs.OpenInputFiles();
        // The pipe that may be read has no writer at all, yet its opening must succeed and return.
        // A plain blocking open for reading would wait for a writer, so waiting has to be left to
        // the reads.
        if (c.strReason.empty()) {
            EXPECT_FALSE(project.m_bError) << project.m_strError;
            EXPECT_GT(formula.m_nInputFile, 0);
            EXPECT_FALSE(inputs.CanReadAnywhere());
        } else {
            EXPECT_EQ(project.m_strError,
                      "Cannot open input file for formula 1:\n" + c.strPath + "\n" + c.strReason);
            EXPECT_EQ(formula.m_nInputFile, 0);
        }
    }
}

// Reading a pipe waits for its writer, as reading it anywhere would, but no
// longer than the run goes on.
TEST(InputFiles, APipeWithoutAWriterHoldsTheRunOnlyUntilItIsCancelled) {
    CWatchdog watchdog(std::chrono::seconds(60), "a run reading a pipe that has no writer");
    CTempDir dir;
    const std::string strPipe = dir.Path("pipe");
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "in", strPipe, kDataSizeByte);
    const CProjectSettings settings = MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", "10");
    // Atomic, because the flag is set from outside while Run keeps this thread busy.
    std::atomic<bool> bCancel = false;
    CGenerationRun run(project, settings, nullptr);
    run.SetFileRules({"", true});
    run.SetCancelFlag(&bCancel);
    {
        // Built before the run starts, as Run does not return while the pipe stays silent. Its
        // block spans the whole run.
        const CSetLater canceller(bCancel, std::chrono::milliseconds(200));
        // A cancelled run returns no notice, just like a successful one. Only WasCancelled tells
        // them apart.
        EXPECT_EQ(run.Run(), std::nullopt);
    }
    EXPECT_TRUE(run.WasCancelled());
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"pipe"});
}

// A stream is taken a small block at a time: the run reports progress on
// the first items a slow writer gives, long before the rest arrive.
TEST(InputFiles, AStreamIsEvaluatedAsItsItemsArrive) {
    CWatchdog watchdog(std::chrono::seconds(60), "a run reading a slow pipe");
    CTempDir dir;
    const std::string strPipe = dir.Path("pipe");
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
    constexpr int kItems = 100000;
    CProject project = CProject::MakeEmpty();
    AddFileInput(project, "in", strPipe, kDataSizeByte);
    const CProjectSettings settings =
        MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", std::to_string(kItems));

    // Progress before the writer sends more than its first thousand items.
    class CFirstProgress : public IGenerationObserver {
    public:
        // Set by the run and polled by the writer thread, so it must be atomic.
        std::atomic<bool> bSeen = false;
        void OnProgressPosition(int nPosition) override {
            // X starts at 0, so a report of position 0 says nothing about items that were read and
            // does not count.
            if (nPosition > 0) {
                bSeen = true;
            }
        }
        void OnProgressText(const std::string&) override {}
        EValues TakesValues() const override { return EValues::None; }
    } observer;
    // A plain bool is enough here: the writer sets it, and this thread reads it only after join,
    // which orders the two.
    bool bSeenEarly = false;
    std::thread writer([&] {
        const int nFd = ::open(strPipe.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string first(1000, '\x01');
        (void)WriteAllToDescriptor(nFd, first.data(), first.size());
        // The wait is limited, and shorter than the watchdog's. If no progress comes within 20
        // seconds, the writer sends the rest anyway, the run ends, and the test fails on
        // bSeenEarly instead of hanging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!observer.bSeen && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Taken before the rest is sent. Once all the data is there the run reports progress in
        // any case, and the flag would prove nothing.
        bSeenEarly = observer.bSeen;
        const std::string rest(kItems - first.size(), '\x02');
        (void)WriteAllToDescriptor(nFd, rest.data(), rest.size());
        ::close(nFd);
    });
    CGenerationRun run(project, settings, &observer);
    run.SetFileRules({"", true});
    EXPECT_EQ(run.Run(), std::nullopt);
    writer.join();
    EXPECT_TRUE(bSeenEarly);
    const std::string out = ReadBytes(dir.Path("out.raw"));
    // Checked first and with an ASSERT, because substr(1000) throws when the output is shorter
    // than that. One byte for each X from 0 to 99999 makes 100000 bytes, so the end of the range
    // is not included.
    ASSERT_EQ(out.size(), std::size_t{kItems});
    EXPECT_EQ(out.substr(0, 1000), std::string(1000, '\x01'));
    EXPECT_EQ(out.substr(1000), std::string(kItems - 1000, '\x02'));
}

TEST(UseSize, TheQuestionNamesTheDivisorOfTheSize) {
    const std::string strQuestion =
        "Are you sure you want to change the X range values to reflect the size of this file?";
    const struct {
        int nSize;
        std::string expected;
    } cases[] = {
        {kDataSizeByte, strQuestion},
        {kDataSizeWord, strQuestion +
                            "\nNote: The file size will be divided by 2 since you are reading in "
                            "words."},
        {kDataSizeDoubleWord,
         strQuestion + "\nNote: The file size will be divided by 4 since you are reading in "
                       "double-words."},
        {7, strQuestion},
    };
    for (const auto& c : cases) {
        // No path is set: the question depends on the data size alone, and no file is measured for
        // it. The code 7 names no size and so gets no note about a division.
        CFormula formula(1u);
        formula.m_nDataSize = c.nSize;
        const CNotice notice = BuildUseSizeQuestion(formula);
        EXPECT_EQ(notice.kind, CNotice::Kind::Question);
        EXPECT_EQ(notice.strCaption, "Are you sure?");
        EXPECT_EQ(notice.strText, c.expected);
    }
}

TEST(UseSize, CountsWholeItemsAndClampsToTheLargest32BitValue) {
    CTempDir dir;
    const std::string strPath = dir.Path("sized.bin");
    // The division drops a remainder: 10 bytes make 2 double-words and 9 bytes make 4 words. It
    // also comes before the limit: 5000000000 / 4 is 1250000000 and fits, while limiting the byte
    // count first would give 536870911. Divided by 2 it is 2500000000, still too large, and is cut
    // to 2147483647.
    const struct {
        off_t nBytes;
        int nSize;
        std::int32_t expected;
    } cases[] = {
        {10, kDataSizeDoubleWord, 2},
        {9, kDataSizeWord, 4},
        {9, kDataSizeByte, 9},
        {0, kDataSizeWord, 0},
        {10, 7, 10},  // a code that names no size: not divided
        {5000000000, kDataSizeByte, 2147483647},
        {5000000000, kDataSizeWord, 2147483647},
        {5000000000, kDataSizeDoubleWord, 1250000000},
    };
    for (const auto& c : cases) {
        // Sparse: the large sizes take no space on disk.
        const int nFd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(nFd, 0);
        // All cases share one path. O_TRUNC has emptied the file of the case before, and ftruncate
        // then extends it to the wanted length without writing data.
        ASSERT_EQ(::ftruncate(nFd, c.nBytes), 0);
        ::close(nFd);
        CFormula formula(1u);
        formula.m_strExpression = strPath;
        formula.m_nDataSize = c.nSize;
        const CUseSizeResult result = MeasureInputFile(formula);
        EXPECT_FALSE(std::holds_alternative<CNotice>(result));
        // Comparing the whole variant checks both that it holds a number and which one.
        EXPECT_EQ(result, CUseSizeResult(c.expected)) << c.nBytes << " bytes, size " << c.nSize;
    }
}

// Only a regular file has a size; a pipe with no writer once froze the
// window here.
TEST(UseSize, SomethingNotARegularFileIsNotMeasured) {
    CWatchdog watchdog(std::chrono::seconds(60), "measuring input files that are no regular files");
    CTempDir dir;
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    const struct {
        std::string strPath;
        const char* pszWhat;
    } cases[] = {
        {dir.Path("folder"), "a directory"},
        {dir.Path("pipe"), "a named pipe"},
        {"/dev/zero", "a character device"},
    };
    for (const auto& c : cases) {
        CFormula formula(1u);
        formula.m_strExpression = c.strPath;
        // Unlike the opening for a run, measuring has no setting that lets streams through: a pipe
        // or a device is refused every time.
        EXPECT_EQ(
            MeasureInputFile(formula),
            CUseSizeResult(MakeWarning(
                "File Error...", "Cant open input file:\n" + c.strPath + "\n\nIt is " + c.pszWhat +
                                     ", not a regular file: it has no size to use.")));
    }
}

TEST(UseSize, AFileThatCannotBeOpenedGivesTheFileErrorBox) {
    CTempDir dir;
    CFormula formula(1u);
    formula.m_strExpression = dir.Path("absent.bin");
    const CUseSizeResult result = MeasureInputFile(formula);
    EXPECT_FALSE(std::holds_alternative<std::int32_t>(result));
    // An ASSERT, since std::get below throws if the result holds the number instead.
    ASSERT_TRUE(std::holds_alternative<CNotice>(result));
    // The text ends with the path. The sentence about what the file is appears only for something
    // that exists but is no regular file.
    EXPECT_EQ(std::get<CNotice>(result),
              MakeWarning("File Error...", "Cant open input file:\n" + formula.m_strExpression));
}

}  // namespace
