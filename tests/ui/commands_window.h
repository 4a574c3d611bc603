// Shared by the tests of the output panel and of the Generate, Use Size,
// Load and Save commands: the started main window over recording fakes, a
// temporary directory, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "main_window_fixture.h"

// A fresh directory for one test, removed with everything in it afterwards.
class CTempDir {
public:
    CTempDir() {
        std::string strTemplate = testing::TempDir() + "serivox-window-XXXXXX";
        if (::mkdtemp(strTemplate.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << strTemplate;
        }
        m_path = strTemplate;
    }
    ~CTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::string Path(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& strPath, const std::string& bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file of a directory by name, with its bytes.
inline std::map<std::string, std::string> ReadDirectory(const std::string& strDir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(strDir)) {
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    return files;
}

// The shared main window fixture with a temporary directory for the files
// of a test.
class CommandsWindow : public MainWindowTest {
protected:
    CMainDialog& window() { return dlg; }
    CFakePlatform& fakes() { return MainWindowTest::fakes; }
    CTempDir& temp() { return m_temp; }

private:
    CTempDir m_temp;
};
