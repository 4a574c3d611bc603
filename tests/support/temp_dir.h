// A temporary directory for the tests that write files, whole-file reads and
// writes, and what a directory holds.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/file_bytes.h"

// A fresh directory under the test run's temporary folder, removed with
// everything in it when the object goes, whatever the test's outcome.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // The directory itself.
    const std::filesystem::path& Path() const { return m_path; }
    // The path of strName inside it.
    std::string Path(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

// The names in a directory.
std::set<std::string> DirectoryEntries(const std::filesystem::path& dir);
// Every regular file under dir, by its path relative to dir, with its bytes.
std::map<std::string, std::string> ReadTree(const std::filesystem::path& dir);
// The permission bits of a file; fails the test when there is none.
unsigned ModeOf(const std::string& strPath);
