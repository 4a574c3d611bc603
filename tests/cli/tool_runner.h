// Running the built serivox-gen in a child process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct CToolResult {
    int nExit = -1;   // exit status; -1 when the child did not exit normally
    int nSignal = 0;  // the signal that ended it, when one did
    std::string strOut;
    std::string strErr;
    long nPeakRssKiB = 0;  // the most memory it held at once (ru_maxrss)
};

// What the child is given besides its arguments.
struct CToolSetup {
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
    std::uint64_t nAddressSpaceBytes = 0;  // RLIMIT_AS, as ulimit -v sets it; 0: none
};

// Runs the tool with args in strCwd; standard input is /dev/null, standard
// output and error are captured.
CToolResult RunTool(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const CToolSetup& setup = {});
// The same for another program, found on the PATH when strProgram has no '/'.
CToolResult RunProgram(const std::string& strProgram, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const CToolSetup& setup = {});

// Runs the tool with its standard output on a pipe from which only the first
// line is read before the pipe is closed, as "| head -n 1" does. strOut holds
// what was read.
CToolResult RunToolReadingOneLine(const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd);

// The tool started with args in cwd, running while the test goes on;
// standard input is /dev/null, standard output is captured, and standard
// error is captured or on a terminal (a pseudo-terminal); or both are on
// the terminal.
class CToolProcess {
public:
    enum class EStandardError { Captured, Terminal, BothOnTerminal };

    CToolProcess(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 EStandardError standardError);
    // Waits for the tool if Wait() has not.
    ~CToolProcess();
    CToolProcess(const CToolProcess&) = delete;
    CToolProcess& operator=(const CToolProcess&) = delete;

    // Waits for the tool to end. On a terminal, strErr holds everything the
    // terminal received.
    CToolResult Wait();
    // Sends the running tool a signal.
    void Signal(int nSignal);

private:
    int m_nPid = -1;
    int m_nOut = -1;
    int m_nErr = -1;     // the capture file of standard error
    int m_nMaster = -1;  // the terminal's other end
};
