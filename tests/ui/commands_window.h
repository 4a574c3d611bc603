// Shared by the tests of the output panel and of the Generate, Use Size,
// Load and Save commands: the started main window over recording fakes and a
// temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

#include "main_window_fixture.h"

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
