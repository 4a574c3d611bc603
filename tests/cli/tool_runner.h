// Running the built serivox-gen in a child process, and reading the files it
// leaves.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct CToolResult {
    int nExit = -1;  // exit status; -1 when the child did not exit normally
    std::string strOut;
    std::string strErr;
};

// Runs the tool with args in strCwd; standard input is /dev/null, standard
// output and error are captured.
CToolResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& cwd);
// The same for another program, found on the PATH when strProgram has no '/'.
CToolResult RunProgram(const std::string& strProgram, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd);

// Runs the tool with its standard output on a pipe from which only the first
// line is read before the pipe is closed, as "| head -n 1" does. strOut holds
// what was read.
CToolResult RunToolReadingOneLine(const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd);

// Runs the tool with its standard error on a terminal (a pseudo-terminal);
// strErr holds everything the terminal received.
CToolResult RunToolWithTerminal(const std::vector<std::string>& args,
                                const std::filesystem::path& cwd);

// Every regular file under dir, by its path relative to dir, with its bytes.
std::map<std::string, std::string> ReadTree(const std::filesystem::path& dir);
