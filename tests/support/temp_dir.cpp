/*
 * Makes and removes a test's own directory, and reads back the names, bytes and modes of what is
 * on disk.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

CTempDir::CTempDir() {
    std::string strTemplate = ::testing::TempDir() + "serivox-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // real path.
    if (::mkdtemp(strTemplate.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << strTemplate;
    }
    m_path = strTemplate;
}

CTempDir::~CTempDir() {
    std::error_code ec;
    // With the error code, a failed removal is ignored instead of throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::set<std::string> DirectoryEntries(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::map<std::string, std::string> ReadTree(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            // dir/a/b.txt gets the key a/b.txt; an empty folder leaves no entry.
            files[std::filesystem::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

unsigned ModeOf(const std::string& strPath) {
    struct stat st {};
    EXPECT_EQ(::stat(strPath.c_str(), &st), 0) << strPath;
    // Drops the file type bits: 0100644 gives 0644.
    return st.st_mode & 07777;
}
