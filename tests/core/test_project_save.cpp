// Saving onto what is already at the path: files that are not regular files,
// files the user may not write, hard and symbolic links, folders the user may
// not write, and a save killed part-way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "archive/archive.h"
#include "model/project.h"
#include "projectfile/project_file.h"
#include "support/failing_write.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "support/unprivileged_test.h"

namespace {

// Follows symbolic links, so for a link this is the inode of the file it leads to. A failed stat
// is recorded as a test failure and gives 0, from the zeroed struct. The same inode before and
// after a save means the file was written in place; a rename over it would bring in another inode.
ino_t InodeOf(const std::string& strPath) {
    struct stat st {};
    EXPECT_EQ(::stat(strPath.c_str(), &st), 0) << strPath;
    return st.st_ino;
}

// The bytes a save of the start-up project writes.
std::string StartUpBytes() {
    // The expected bytes come from the program's own store code, so comparisons with them show
    // where a save landed and that it is whole, not that the format is right.
    const std::vector<std::uint8_t> bytes = StoreProjectBytes(CProject(), CProjectSettings());
    return std::string(bytes.begin(), bytes.end());
}

CSaveResult SaveStartUp(const std::string& strPath) {
    return SaveProjectFile(strPath, CProject(), CProjectSettings());
}

// ---- Targets that are not regular files ----

struct CNotRegularCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* pszName;
    // Makes the thing at the path; false when this system does not allow it.
    std::function<bool(const std::string&)> make;
    // Goes straight after "It is " in the expected message, so it carries its own article.
    const char* pszWhat;
};

// GoogleTest finds this by argument lookup when it prints a parameter; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const CNotRegularCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class ProjectSaveOnto : public testing::TestWithParam<CNotRegularCase> {};

TEST_P(ProjectSaveOnto, SomethingNotARegularFileIsRefusedAndLeftAsItWas) {
    const CNotRegularCase& c = GetParam();
    CTempDir dir;
    const std::string strPath = dir.Path("target");
    // Must come before the lstat below, which needs something at the path.
    if (!c.make(strPath)) {
        GTEST_SKIP() << "this system does not let the tests make " << c.pszWhat;
    }
    struct stat before {};
    // lstat, not stat: in the link case the link itself must survive, not just the pipe behind it.
    ASSERT_EQ(::lstat(strPath.c_str(), &before), 0);
    // Taken before the save, so that a leftover temporary file or a vanished entry shows up as a
    // difference.
    const std::set<std::string> entries = DirectoryEntries(dir.Path());

    const CSaveResult saved = SaveStartUp(strPath);
    EXPECT_FALSE(saved.bSaved);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_EQ(*saved.error,
              (CNotice{CNotice::Kind::Warning, "File Error...",
                       "Couldn't save the following file:\n" + strPath + "\n\nIt is " + c.pszWhat +
                           ", not a regular file, so a project cannot be saved as it.\n\nThe file "
                           "that was there has been left as it was."}));
    struct stat after {};
    ASSERT_EQ(::lstat(strPath.c_str(), &after), 0);
    // st_mode holds the file type as well as the permissions, so with the inode it shows that the
    // same object is still there, unchanged in kind.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(DirectoryEntries(dir.Path()), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ProjectSaveOnto,
    testing::Values(
        CNotRegularCase{"NamedPipe",
                        [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
                        "a named pipe"},
        CNotRegularCase{"Directory",
                        [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; },
                        "a directory"},
        // A node like /dev/null's, made here so that a fault cannot replace
        // the real one. Making one needs root.
        CNotRegularCase{"CharacterDevice",
                        [](const std::string& p) {
                            return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                        },
                        "a character device"},
        CNotRegularCase{"LinkToANamedPipe",
                        [](const std::string& p) {
                            // The test names its path "target", so p + "-fifo" is the
                            // "target-fifo" that the link names. The link's text is relative and
                            // resolves from the link's own folder. The expected wording is that of
                            // the pipe, so the save has to look through the link.
                            return ::mkfifo((p + "-fifo").c_str(), 0600) == 0 &&
                                   ::symlink("target-fifo", p.c_str()) == 0;
                        },
                        "a named pipe"}),
    [](const testing::TestParamInfo<CNotRegularCase>& info) { return info.param.pszName; });

// ---- Links ----

TEST(ProjectSave, AFileWithAnotherHardLinkIsWrittenInPlaceSoBothNamesSeeTheSave) {
    CTempDir dir;
    const std::string strPath = dir.Path("work.svx");
    const std::string strOther = dir.Path("other-name.svx");
    // If the new contents are shorter than these 20000 bytes, a save in place that did not cut the
    // file would leave a tail of 'o' and fail the comparison.
    WriteBytes(strPath, std::string(20000, 'o'));
    ASSERT_EQ(::link(strPath.c_str(), strOther.c_str()), 0);
    const ino_t nInode = InodeOf(strPath);

    ASSERT_TRUE(SaveStartUp(strPath).bSaved);
    EXPECT_EQ(ReadBytes(strPath), StartUpBytes());
    // Had the save renamed a new file over strPath, this name would still lead to the old bytes.
    EXPECT_EQ(ReadBytes(strOther), StartUpBytes());
    EXPECT_EQ(InodeOf(strPath), nInode);
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"other-name.svx", "work.svx"}));
}

TEST(ProjectSave, AFailedSaveInPlaceSaysTheFileIsIncomplete) {
    CTempDir dir;
    const std::string strPath = dir.Path("work.svx");
    WriteBytes(strPath, "old");
    // The second link is what forces the save to write in place.
    ASSERT_EQ(::link(strPath.c_str(), dir.Path("other.svx").c_str()), 0);

    // The lambda ends fullDisk's lifetime with the save, before anything is checked.
    const CSaveResult saved = [&] {
        CFullDiskWrites fullDisk(1);
        return SaveProjectFile(strPath, LargeProject(), CProjectSettings());
    }();
    EXPECT_FALSE(saved.bSaved);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_EQ(saved.error->strText,
              "Couldn't save the following file:\n" + strPath +
                  "\n\nWriting the file failed: No space left on device.\n\nThe file could not be "
                  "replaced safely (its folder cannot be written to, or it has other hard links), "
                  "so it was written over directly and is now incomplete.");
    // One full buffer reached the file before a write failed, and the three old bytes are gone:
    // the message's "incomplete" is literally true.
    EXPECT_EQ(ReadBytes(strPath).size(), CArchive::kBufferSize);
}

TEST(ProjectSave, ALinkToAMissingFileCreatesThatFileAndStaysALink) {
    CTempDir dir;
    const std::string strLink = dir.Path("link.svx");
    // The link dangles until the save creates saved.svx beside it.
    ASSERT_EQ(::symlink("saved.svx", strLink.c_str()), 0);
    ASSERT_TRUE(SaveStartUp(strLink).bSaved);
    // is_symlink looks at the link itself; a rename over the link's path would have left a regular
    // file here.
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(ReadBytes(dir.Path("saved.svx")), StartUpBytes());
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"link.svx", "saved.svx"}));
}

// ---- Permissions, checked as a user whose permissions the system checks ----

using ProjectSaveUnprivileged = CUnprivilegedTest;

// The folder would allow a rename over it, but the file itself says no.
TEST_F(ProjectSaveUnprivileged, AFileTheUserMayNotWriteIsRefusedAsOpeningItWouldBe) {
    const std::string strPath = m_dir.Path("read-only.svx");
    // The outcome comes back as text, the error's or "saved", and is compared outside the
    // callback.
    const std::string strOut = RunUnprivileged([&] {
        WriteBytes(strPath, "old");
        ::chmod(strPath.c_str(), 0444);
        const CSaveResult saved = SaveStartUp(strPath);
        return saved.error ? saved.error->strText : "saved";
    });
    EXPECT_EQ(strOut, "Couldn't open the following file:\n" + strPath + "\n\nPermission denied.");
    EXPECT_EQ(ReadBytes(strPath), "old");
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::set<std::string>{"read-only.svx"});
}

TEST_F(ProjectSaveUnprivileged, AWritableFileInAFolderTheUserMayNotWriteIsSavedInPlace) {
    const std::string strFolder = m_dir.Path("locked");
    const std::string strPath = m_dir.Path("locked/work.svx");
    const std::string strOut = RunUnprivileged([&] {
        ::mkdir(strFolder.c_str(), 0755);
        // Written before the chmod to 0555, since a folder without write permission takes no new
        // entries.
        WriteBytes(strPath, std::string(9000, 'o'));
        ::chmod(strFolder.c_str(), 0555);
        // With the folder locked, no temporary file can be made in it or renamed over the old one,
        // so writing the file directly is the only way left.
        const CSaveResult saved = SaveStartUp(strPath);
        ::chmod(strFolder.c_str(), 0755);  // so that the folder can be removed
        return saved.error ? saved.error->strText : "saved";
    });
    EXPECT_EQ(strOut, "saved");
    EXPECT_EQ(ReadBytes(strPath), StartUpBytes());
    EXPECT_EQ(DirectoryEntries(strFolder), std::set<std::string>{"work.svx"});
}

TEST_F(ProjectSaveUnprivileged, ANewFileInAFolderTheUserMayNotWriteIsRefused) {
    const std::string strFolder = m_dir.Path("locked");
    const std::string strPath = m_dir.Path("locked/new.svx");
    const std::string strOut = RunUnprivileged([&] {
        ::mkdir(strFolder.c_str(), 0555);
        const CSaveResult saved = SaveStartUp(strPath);
        ::chmod(strFolder.c_str(), 0755);
        return saved.error ? saved.error->strText : "saved";
    });
    EXPECT_EQ(strOut, "Couldn't open the following file:\n" + strPath + "\n\nPermission denied.");
    // The refusal must not leave an empty or partial file behind.
    EXPECT_TRUE(DirectoryEntries(strFolder).empty());
}

// ---- Killed ----

ssize_t WriteOnceThenDie(int nFd, const void* pData, std::size_t nSize) {
    // Still false in the forked child, because the parent does not call this function. The first
    // call writes for real; the second kills the process before writing anything.
    static bool s_bWritten = false;
    if (s_bWritten) {
        ::raise(SIGKILL);
    }
    s_bWritten = true;
    return ::write(nFd, pData, nSize);
}

TEST(ProjectSave, ASaveKilledPartWayLeavesTheOldFileAndNothingElse) {
    CTempDir dir;
    const std::string strPath = dir.Path("work.svx");
    WriteBytes(strPath, "old");
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        // Set after the fork, so only the child's writes are affected.
        SetArchiveWriteFunction(&WriteOnceThenDie);
        (void)SaveProjectFile(strPath, LargeProject(), CProjectSettings());
        ::_exit(0);
    }
    int nStatus = 0;
    // Waits for the child's end, so that the folder is not examined while the save is still
    // running.
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    // A project small enough for a single write would let the child reach _exit(0), and the checks
    // below would then prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "the save was not killed part-way";
    EXPECT_EQ(ReadBytes(strPath), "old");
    // SIGKILL runs no destructors or handlers, so the child could not tidy up: the partial data
    // must have had no name in this folder when it died.
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"work.svx"});
}

}  // namespace
