// Safe file replacement on its own: the target changes only on Commit, keeps
// its permissions and its symbolic link, and no temporary file outlives the
// object, whichever way it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

void WriteThrough(const CFileReplacement& replacement, const std::string& bytes) {
    ASSERT_TRUE(
        WriteAllToDescriptor(replacement.Descriptor(), bytes.data(), bytes.size()).Succeeded());
}

TEST(FileReplacement, CommitPutsTheNewContentsInPlaceWithTheOldPermissions) {
    CTempDir dir;
    const std::string strPath = dir.Path("work.svx");
    WriteBytes(strPath, std::string(5000, 'o'));
    ASSERT_EQ(::chmod(strPath.c_str(), 0604), 0);

    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strPath));
    EXPECT_TRUE(replacement.TargetExisted());
    WriteThrough(replacement, "new");
    // Until the commit the target is untouched and the new bytes wait beside it.
    EXPECT_EQ(ReadBytes(strPath), std::string(5000, 'o'));
    const std::set<std::string> during = DirectoryEntries(dir.Path(""));
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during.begin()->rfind(".work.svx.", 0), 0u) << *during.begin();

    ASSERT_TRUE(replacement.Commit());
    EXPECT_FALSE(replacement.Failure().has_value());
    EXPECT_EQ(ReadBytes(strPath), "new");
    EXPECT_EQ(ModeOf(strPath), 0604u);
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::set<std::string>{"work.svx"});
}

TEST(FileReplacement, ANewFileGetsThePermissionsOfANormalNewFile) {
    CTempDir dir;
    const std::string strPath = dir.Path("new.bin");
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

TEST(FileReplacement, ASymbolicLinkStaysALinkToTheReplacedFile) {
    CTempDir dir;
    const std::string strReal = dir.Path("real.svx");
    const std::string strLink = dir.Path("link.svx");
    WriteBytes(strReal, "old");
    ASSERT_EQ(::chmod(strReal.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.svx", strLink.c_str()), 0);

    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Open(strLink));
    WriteThrough(replacement, "new");
    ASSERT_TRUE(replacement.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(ReadBytes(strReal), "new");
    EXPECT_EQ(ModeOf(strReal), 0600u);
    EXPECT_EQ(DirectoryEntries(dir.Path("")), (std::set<std::string>{"link.svx", "real.svx"}));
}

TEST(FileReplacement, EveryWayOutWithoutCommitLeavesTheTargetAsItWasAndNothingBeside) {
    CTempDir dir;
    const std::string strPath = dir.Path("keep.bin");
    const std::string old = "old bytes\n\0with a zero"s;
    WriteBytes(strPath, old);

    {  // written, then dropped
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(strPath));
        WriteThrough(replacement, std::string(100000, 'x'));
    }
    EXPECT_EQ(ReadBytes(strPath), old);
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::set<std::string>{"keep.bin"});

    try {  // an exception half-way through the writing
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(strPath));
        WriteThrough(replacement, "half");
        throw std::runtime_error("out of memory");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadBytes(strPath), old);
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::set<std::string>{"keep.bin"});

    {  // a file that did not exist stays absent
        CFileReplacement replacement;
        ASSERT_TRUE(replacement.Open(dir.Path("absent.bin")));
        WriteThrough(replacement, "never");
    }
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::set<std::string>{"keep.bin"});
}

TEST(FileReplacement, AFailedStepIsNamedAndLeavesNothingBehind) {
    CTempDir dir;
    // A folder with something in it, where a file is to go: the rename fails.
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
    WriteBytes(dir.Path("folder/inside"), "inside");
    const struct {
        const char* pszName;
        std::string strPath;
        bool bOpens;
        CFileReplacement::EStep step;
        int nErrno;
        bool bTargetExisted;
    } cases[] = {
        {"a path ending with a slash", dir.Path("folder/"), false, CFileReplacement::EStep::Naming,
         EISDIR, true},
        {"a missing folder", dir.Path("no/such/file.bin"), false, CFileReplacement::EStep::Creating,
         ENOENT, false},
        {"a folder in the way", dir.Path("folder"), true, CFileReplacement::EStep::Replacing,
         EISDIR, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFileReplacement replacement;
        EXPECT_EQ(replacement.Open(c.strPath), c.bOpens);
        if (c.bOpens) {
            WriteThrough(replacement, "contents");
            EXPECT_FALSE(replacement.Commit());
        }
        ASSERT_TRUE(replacement.Failure().has_value());
        EXPECT_EQ(replacement.Failure()->step, c.step);
        EXPECT_EQ(replacement.Failure()->nErrno, c.nErrno);
        EXPECT_EQ(replacement.TargetExisted(), c.bTargetExisted);
        EXPECT_FALSE(replacement.Commit());  // nothing more happens after a failure
        // Removed at the failure, not only when the object goes.
        EXPECT_EQ(DirectoryEntries(dir.Path("")), std::set<std::string>{"folder"});
        EXPECT_EQ(DirectoryEntries(dir.Path("folder")), std::set<std::string>{"inside"});
    }
}

}  // namespace
