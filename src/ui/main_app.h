// The application object: names the per-user profile and runs the main
// window modally; the program ends when the main window closes.
#pragma once

#include <optional>
#include <string>

class CMainApp {
public:
    // Runs the main window to its end and returns false: there is no message
    // loop after it, and the program ends. strProjectFile, the file named on
    // the command line, is loaded once the splash has ended.
    bool InitInstance(const std::optional<std::string>& strProjectFile = std::nullopt);
};
