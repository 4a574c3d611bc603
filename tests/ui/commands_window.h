// Shared by the tests of the output panel and of the Generate, Use Size,
// Load and Save commands: the started main window over recording fakes, a
// temporary directory, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

#include "main_window_fixture.h"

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
