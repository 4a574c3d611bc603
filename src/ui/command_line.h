// The command line of the window program, serivox [FILE.svx]. --help and
// --version are answered before the toolkit starts, so they need no display;
// the project file is taken from what the toolkit leaves of the arguments
// once it has removed its own options (-platform NAME, -style NAME, ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

// The text to print for --help, -h or --version when args (the arguments
// after the program name) ask for one of them before "--"; none otherwise.
std::optional<std::string> InformationRequested(const std::vector<std::string>& args);

struct CWindowArguments {
    // The project file to open after start-up, made absolute from the
    // current directory; none when no file was named.
    std::optional<std::string> strProjectFile;
    std::string strError;  // not empty: what was wrong, one line
};

// args: the arguments after the program name that the toolkit left.
CWindowArguments ParseWindowArguments(const std::vector<std::string>& args);

std::string WindowUsageText();
std::string WindowVersionText();
