// Safe file replacement on its own: the target changes only on Commit, keeps
// its permissions and its symbolic link, and no temporary file outlives the
// object, whichever way it ends. Most tests run twice: with the unnamed
// temporary file, and with the named one of file systems without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "archive/unnamed_file_supply.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

using namespace std::string_literals;

namespace {

void WriteThrough(const CFileReplacement& replacement, const std::string& bytes) {
    ASSERT_TRUE(
        WriteAllToDescriptor(replacement.Descriptor(), bytes.data(), bytes.size()).Succeeded());
}

// Whether the folder's file system makes unnamed files.
bool MakesUnnamedFiles(const std::string& strDir) {
    const int nFd = ::open(strDir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (nFd < 0) {
        return false;
    }
    ::close(nFd);
    return true;
}

// The parameter: whether unnamed temporary files are used.
class FileReplacement : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !MakesUnnamedFiles(m_dir.Path(""))) {
            GTEST_SKIP() << "the temporary folder's file system has no O_TMPFILE";
        }
        CFileReplacement::UseUnnamedTemporaryFiles(GetParam());
    }
    void TearDown() override { CFileReplacement::UseUnnamedTemporaryFiles(true); }

    std::set<std::string> Entries() const { return DirectoryEntries(m_dir.Path()); }

    CTempDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(Temporary, FileReplacement, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unnamed" : "Named";
                         });

TEST_P(FileReplacement, CommitPutsTheNewContentsInPlaceWithTheOldPermissions) {
    const std::string strPath = m_dir.Path("work.svx");
    WriteBytes(strPath, std::string(5000, 'o'));
    ASSERT_EQ(::chmod(strPath.c_str(), 0604), 0);

    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strPath));
    EXPECT_TRUE(replacement.TargetExisted());
    EXPECT_FALSE(replacement.WritesInPlace());
    WriteThrough(replacement, "new");
    // Until the commit the target is untouched and the new bytes wait beside
    // it, without a name when the file system allows.
    EXPECT_EQ(ReadBytes(strPath), std::string(5000, 'o'));
    const std::set<std::string> during = Entries();
    if (GetParam()) {
        EXPECT_EQ(during, std::set<std::string>{"work.svx"});
    } else {
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during.begin()->rfind(".work.svx.", 0), 0u) << *during.begin();
    }

    ASSERT_TRUE(replacement.Commit());
    EXPECT_FALSE(replacement.Failure().has_value());
    EXPECT_EQ(ReadBytes(strPath), "new");
    EXPECT_EQ(ModeOf(strPath), 0604u);
    EXPECT_EQ(Entries(), std::set<std::string>{"work.svx"});
}

TEST_P(FileReplacement, ANewFileGetsThePermissionsOfANormalNewFile) {
    const std::string strPath = m_dir.Path("new.bin");
    const mode_t nPrevious = ::umask(027);
    CFileReplacement replacement;
    const bool bOpened = replacement.Open(strPath);
    ::umask(nPrevious);
    ASSERT_TRUE(bOpened);
    EXPECT_FALSE(replacement.TargetExisted());
    WriteThrough(replacement, "fresh");
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadBytes(strPath), "fresh");
    EXPECT_EQ(ModeOf(strPath), 0640u);
}

// A link to a link to a file, and a link to a file that does not exist yet:
// the file at the end is replaced or created, and the links stay links.
TEST_P(FileReplacement, SymbolicLinksStayLinksToTheFileAtTheirEnd) {
    const std::string strReal = m_dir.Path("real.svx");
    WriteBytes(strReal, "old");
    ASSERT_EQ(::chmod(strReal.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.svx", m_dir.Path("link.svx").c_str()), 0);
    ASSERT_EQ(::symlink(m_dir.Path("link.svx").c_str(), m_dir.Path("link2.svx").c_str()), 0);
    ASSERT_EQ(::mkdir(m_dir.Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../later.svx", m_dir.Path("sub/dangling.svx").c_str()), 0);

    for (const char* pszLink : {"link2.svx", "sub/dangling.svx"}) {
        SCOPED_TRACE(pszLink);
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(m_dir.Path(pszLink)));
        WriteThrough(replacement, "new");
        ASSERT_TRUE(replacement.Commit());
    }
    EXPECT_EQ(ReadBytes(strReal), "new");
    EXPECT_EQ(ModeOf(strReal), 0600u);
    EXPECT_EQ(ReadBytes(m_dir.Path("later.svx")), "new");
    for (const char* pszLink : {"link.svx", "link2.svx", "sub/dangling.svx"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(m_dir.Path(pszLink))) << pszLink;
    }
    EXPECT_EQ(Entries(),
              (std::set<std::string>{"later.svx", "link.svx", "link2.svx", "real.svx", "sub"}));
    EXPECT_EQ(DirectoryEntries(m_dir.Path("sub")), std::set<std::string>{"dangling.svx"});
}

// Other names of the file must see the new contents, so it is written where
// it is; the same goes for a folder the user may not write (see the
// unprivileged tests of project files).
TEST_P(FileReplacement, AFileWithSeveralHardLinksIsWrittenInPlace) {
    const std::string strPath = m_dir.Path("work.svx");
    WriteBytes(strPath, std::string(3000, 'o'));
    ASSERT_EQ(::link(strPath.c_str(), m_dir.Path("other.svx").c_str()), 0);

    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strPath));
    EXPECT_TRUE(replacement.WritesInPlace());
    WriteThrough(replacement, "new");
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadBytes(strPath), "new");
    EXPECT_EQ(ReadBytes(m_dir.Path("other.svx")), "new");
    EXPECT_EQ(Entries(), (std::set<std::string>{"other.svx", "work.svx"}));
}

TEST_P(FileReplacement, EveryWayOutWithoutCommitLeavesTheTargetAsItWasAndNothingBeside) {
    const std::string strPath = m_dir.Path("keep.bin");
    const std::string old = "old bytes\n\0with a zero"s;
    WriteBytes(strPath, old);

    {  // written, then dropped
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(strPath));
        WriteThrough(replacement, std::string(100000, 'x'));
    }
    EXPECT_EQ(ReadBytes(strPath), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"keep.bin"});

    try {  // an exception half-way through the writing
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(strPath));
        WriteThrough(replacement, "half");
        throw std::runtime_error("out of memory");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadBytes(strPath), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"keep.bin"});

    {  // a file that did not exist stays absent
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(m_dir.Path("absent.bin")));
        WriteThrough(replacement, "never");
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"keep.bin"});
}

// Keep: a file that is there at Open, or that appears before Commit, is
// never replaced.
TEST_P(FileReplacement, KeepingAnExistingFileRefusesItAtOpenAndAtCommit) {
    const std::string strPath = m_dir.Path("out.bin");
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strPath, CFileReplacement::EExisting::Keep));
    WriteThrough(replacement, "ours");
    WriteBytes(strPath, "theirs");  // another program creates it meanwhile
    EXPECT_FALSE(replacement.Commit());
    ASSERT_TRUE(replacement.Failure().has_value());
    EXPECT_EQ(replacement.Failure()->step, CFileReplacement::EStep::Replacing);
    EXPECT_EQ(replacement.Failure()->nErrno, EEXIST);
    EXPECT_EQ(ReadBytes(strPath), "theirs");
    EXPECT_EQ(Entries(), std::set<std::string>{"out.bin"});

    CFileReplacement again;
    EXPECT_FALSE(again.Open(strPath, CFileReplacement::EExisting::Keep));
    ASSERT_TRUE(again.Failure().has_value());
    EXPECT_EQ(again.Failure()->step, CFileReplacement::EStep::Exists);
    EXPECT_EQ(ReadBytes(strPath), "theirs");
    EXPECT_EQ(Entries(), std::set<std::string>{"out.bin"});

    // Nothing there at the end: the file is created.
    CFileReplacement fresh;
    ASSERT_TRUE(fresh.Open(m_dir.Path("new.bin"), CFileReplacement::EExisting::Keep));
    WriteThrough(fresh, "new");
    ASSERT_TRUE(fresh.Commit());
    EXPECT_EQ(ReadBytes(m_dir.Path("new.bin")), "new");
    EXPECT_EQ(Entries(), (std::set<std::string>{"new.bin", "out.bin"}));
}

// Nothing was there at Open, but something is at Commit: the new file
// replaces it whole, as it would have replaced a file there from the start.
TEST_P(FileReplacement, ATargetThatAppearsBeforeCommitIsReplacedWhole) {
    const std::string strPath = m_dir.Path("out.bin");
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strPath));
    EXPECT_FALSE(replacement.TargetExisted());
    WriteThrough(replacement, "ours, whole");
    WriteBytes(strPath, "theirs");
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadBytes(strPath), "ours, whole");
    EXPECT_EQ(Entries(), std::set<std::string>{"out.bin"});
}

// The quick way of a file expected to be new: linked in where nothing is at
// its name, and failing at Commit, with what is there kept, where something
// is (put there after OpenNew, as another program might).
TEST_P(FileReplacement, ANewFileIsLinkedInOnlyWhereNothingIsAtItsName) {
    ASSERT_EQ(::mkdir(m_dir.Path("sub").c_str(), 0755), 0);
    const std::string strPath = m_dir.Path("sub/new.bin");
    if (!GetParam()) {
        // Where no unnamed file can be made, the quick way is refused and
        // nothing is made: the caller takes the whole way.
        CFileReplacement file;
        ASSERT_FALSE(file.OpenNew(strPath));
        EXPECT_EQ(file.Failure()->step, CFileReplacement::EStep::Creating);
        EXPECT_EQ(file.Failure()->nErrno, EOPNOTSUPP);
        EXPECT_TRUE(DirectoryEntries(m_dir.Path("sub")).empty());
        return;
    }
    const struct {
        const char* pszName;
        std::function<void()> putThere;  // at the name, after OpenNew
    } cases[] = {
        {"nothing", [] {}},
        {"a file", [&] { WriteBytes(strPath, "theirs"); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("later.bin", strPath.c_str()), 0); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(strPath.c_str(), 0755), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::filesystem::remove_all(strPath);
        const mode_t nPrevious = ::umask(027);
        CFileReplacement file;
        const bool bOpened = file.OpenNew(strPath, CFileReplacement::EFlush::None);
        ::umask(nPrevious);
        ASSERT_TRUE(bOpened);
        WriteThrough(file, "new");
        c.putThere();
        const std::map<std::string, std::string> before = ReadTree(m_dir.Path("sub"));
        const bool bNothingThere = std::string(c.pszName) == "nothing";
        EXPECT_EQ(file.Commit(), bNothingThere);
        if (bNothingThere) {
            EXPECT_EQ(ReadBytes(strPath), "new");
            EXPECT_EQ(ModeOf(strPath), 0640u);
        } else {
            ASSERT_TRUE(file.Failure().has_value());
            EXPECT_EQ(file.Failure()->step, CFileReplacement::EStep::Exists);
            EXPECT_EQ(file.Failure()->nErrno, EEXIST);
            EXPECT_EQ(ReadTree(m_dir.Path("sub")), before) << "what is there is kept";
        }
        // Nothing else is left, and a link's file is not made.
        EXPECT_EQ(DirectoryEntries(m_dir.Path("sub")), std::set<std::string>{"new.bin"});
    }
    // A folder that is not there: the failure of making the file in it.
    CFileReplacement missing;
    EXPECT_FALSE(missing.OpenNew(m_dir.Path("no/such.bin")));
    EXPECT_EQ(missing.Failure()->step, CFileReplacement::EStep::Creating);
    EXPECT_EQ(missing.Failure()->nErrno, ENOENT);
    EXPECT_EQ(Entries(), std::set<std::string>{"sub"});
}

TEST_P(FileReplacement, AFailedStepIsNamedAndLeavesNothingBehind) {
    // A folder with something in it, and a pipe, where a file is to go.
    ASSERT_EQ(::mkdir(m_dir.Path("folder").c_str(), 0755), 0);
    WriteBytes(m_dir.Path("folder/inside"), "inside");
    ASSERT_EQ(::mkfifo(m_dir.Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop", m_dir.Path("loop").c_str()), 0);
    const std::set<std::string> before = Entries();
    const struct {
        const char* pszName;
        std::string strPath;
        CFileReplacement::EStep step;
        int nErrno;
        unsigned nFileType;
        bool bTargetExisted;
    } cases[] = {
        {"a path ending with a slash", m_dir.Path("folder/"), CFileReplacement::EStep::Naming,
         EISDIR, 0, true},
        {"a missing folder", m_dir.Path("no/such/file.bin"), CFileReplacement::EStep::Creating,
         ENOENT, 0, false},
        {"a folder in the way", m_dir.Path("folder"), CFileReplacement::EStep::Checking, EISDIR,
         S_IFDIR, true},
        {"a named pipe", m_dir.Path("pipe"), CFileReplacement::EStep::Checking, EINVAL, S_IFIFO,
         true},
        {"a link to itself", m_dir.Path("loop"), CFileReplacement::EStep::Naming, ELOOP, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFileReplacement replacement;
        EXPECT_FALSE(replacement.Open(c.strPath));
        ASSERT_TRUE(replacement.Failure().has_value());
        EXPECT_EQ(replacement.Failure()->step, c.step);
        EXPECT_EQ(replacement.Failure()->nErrno, c.nErrno);
        EXPECT_EQ(replacement.Failure()->nFileType, c.nFileType);
        EXPECT_EQ(replacement.TargetExisted(), c.bTargetExisted);
        EXPECT_FALSE(replacement.Commit());  // nothing more happens after a failure
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(DirectoryEntries(m_dir.Path("folder")), std::set<std::string>{"inside"});
    }
}

// The descriptors this process has open.
std::size_t OpenDescriptors() {
    return DirectoryEntries("/proc/self/fd").size();
}

// Files made ahead hold the bytes handed over and become files only where
// they are linked in, in the order handed over; contents other than those
// handed over drop the files ahead, and those never taken are closed with
// the supply.
TEST(UnnamedFileSupply, FilesMadeAheadHoldTheirBytesAndTheRestAreClosed) {
    CTempDir dir;
    if (!MakesUnnamedFiles(dir.Path(""))) {
        GTEST_SKIP() << "the temporary folder's file system has no O_TMPFILE";
    }
    const std::size_t nDescriptors = OpenDescriptors();
    std::set<std::string> names;
    {
        const CWatchdog watchdog(std::chrono::seconds(20), "files made ahead");
        CUnnamedFileSupply supply(dir.Path(""));
        EXPECT_FALSE(supply.Take("f0").IsOpen()) << "nothing handed over";
        for (int i = 0; i < 20; ++i) {
            supply.MakeAhead("f" + std::to_string(i));
        }
        EXPECT_EQ(supply.CountAhead(), 20u);
        for (int i = 0; i < 12; ++i) {
            const std::string strName = "f" + std::to_string(i);
            CDescriptor made = supply.Take(strName);
            ASSERT_TRUE(made.IsOpen());
            CFileReplacement file;
            ASSERT_TRUE(
                file.OpenNew(dir.Path(strName), CFileReplacement::EFlush::None, std::move(made)));
            ASSERT_TRUE(file.Commit());
            names.insert(strName);
        }
        EXPECT_EQ(DirectoryEntries(dir.Path()), names);
        EXPECT_EQ(ReadBytes(dir.Path("f11")), "f11");
        EXPECT_EQ(supply.CountAhead(), 8u);
        EXPECT_FALSE(supply.Take("other").IsOpen());
        EXPECT_EQ(supply.CountAhead(), 0u) << "the files ahead are dropped";
        EXPECT_FALSE(supply.Take("f13").IsOpen());
        supply.MakeAhead("late");
        supply.MakeAhead("later");
    }
    EXPECT_EQ(OpenDescriptors(), nDescriptors);
    EXPECT_EQ(DirectoryEntries(dir.Path()), names);
}

TEST(FileReplacementKilled, AProcessKilledWhileWritingLeavesNoTemporaryFile) {
    CTempDir dir;
    if (!MakesUnnamedFiles(dir.Path(""))) {
        GTEST_SKIP() << "the temporary folder's file system has no O_TMPFILE, so a killed "
                        "process leaves its named temporary file";
    }
    const std::string strPath = dir.Path("work.svx");
    WriteBytes(strPath, "old");
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        CFileReplacement replacement;
        if (replacement.Open(strPath)) {
            const std::string bytes(100000, 'x');
            (void)WriteAllToDescriptor(replacement.Descriptor(), bytes.data(), bytes.size());
            ::raise(SIGKILL);
        }
        ::_exit(1);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "the child could not open the replacement";
    EXPECT_EQ(WTERMSIG(nStatus), SIGKILL);
    EXPECT_EQ(ReadBytes(strPath), "old");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"work.svx"});
}

// The temporary file of a process killed before its rename (here one that
// writes a named temporary file from the start, as on a file system without
// O_TMPFILE, killed before Commit) stays beside the target; the next
// replacement of that target removes it. Such files of other targets, of
// processes that still exist and names of another form stay.
TEST(FileReplacementKilled, TheNextReplacementRemovesWhatAKilledProcessLeftBesideItsTarget) {
    for (const std::string& strName : {"work.svx"s, std::string(230, 'w') + ".svx"}) {
        CTempDir dir;
        const std::string strPath = dir.Path(strName);
        WriteBytes(strPath, "old");
        const pid_t nChild = ::fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            CFileReplacement::UseUnnamedTemporaryFiles(false);
            CFileReplacement replacement;
            if (replacement.Open(strPath)) {
                (void)WriteAllToDescriptor(replacement.Descriptor(), "new", 3);
                ::raise(SIGKILL);
            }
            ::_exit(1);
        }
        int nStatus = 0;
        ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "the child could not open the replacement";
        const std::set<std::string> left = DirectoryEntries(dir.Path());
        ASSERT_EQ(left.size(), 2u) << "a temporary file beside the target";
        const std::string strChild = std::to_string(nChild);
        const std::set<std::string> others = {".other.svx." + strChild + "-1.tmp",
                                              "." + strName + ".1-1.tmp",
                                              "." + strName + ".12x-1.tmp", strName + ".tmp"};
        for (const std::string& strOther : others) {
            WriteBytes(dir.Path(strOther), "other");
        }

        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(strPath));
        WriteThrough(replacement, "newer");
        ASSERT_TRUE(replacement.Commit());
        std::set<std::string> expected = others;
        expected.insert(strName);
        EXPECT_EQ(DirectoryEntries(dir.Path()), expected) << strName.size();
        EXPECT_EQ(ReadBytes(strPath), "newer");
    }
}

}  // namespace
