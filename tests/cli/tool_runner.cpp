/*
 * Runs a program in a forked child with the given arguments and folder, then gathers its output
 * and how it ended into a CToolResult. Capture files are read back after the child has ended,
 * since a file never fills up like a pipe. A pipe or pseudo-terminal is dealt with before the
 * wait, because a child blocked on a full one would not end. CToolProcess splits the same work
 * between its constructor and Wait, with m_nPid telling whether a child is still to be waited for.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

#ifndef SERIVOX_GEN_PATH
#error "SERIVOX_GEN_PATH must name the serivox-gen binary"
#endif

namespace fs = std::filesystem;

namespace {

// The pointers lead into storage, which must outlive the result and stay unchanged; execvp needs
// the closing null.
std::vector<char*> MakeArgv(std::vector<std::string>& storage) {
    std::vector<char*> argv;
    for (std::string& arg : storage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// In the child: go to cwd, put the descriptors in place and start the tool.
[[noreturn]] void ExecProgram(const std::string& strProgram, const std::vector<std::string>& args,
                              const fs::path& cwd, int nOut, int nErr,
                              const CToolSetup& setup = {}) {
    for (const auto& [strName, strValue] : setup.environment) {
        ::setenv(strName.c_str(), strValue.c_str(), 1);
    }
    // The limit survives the exec, so it binds the tool from its start. A failure ends the child
    // with 127, as every failed step here does.
    if (setup.nAddressSpaceBytes != 0) {
        const struct rlimit limit = {setup.nAddressSpaceBytes, setup.nAddressSpaceBytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(127);
        }
    }
    std::vector<std::string> storage = {strProgram};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv = MakeArgv(storage);
    const int nNull = ::open("/dev/null", O_RDONLY);
    // The folder changes before execvp, so a relative program path containing a slash is resolved
    // from cwd. _exit skips the exit handlers and buffered output inherited from the test process.
    if (::chdir(cwd.c_str()) != 0 || nNull < 0 || ::dup2(nNull, 0) < 0 || ::dup2(nOut, 1) < 0 ||
        ::dup2(nErr, 2) < 0) {
        ::_exit(127);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

[[noreturn]] void ExecTool(const std::vector<std::string>& args, const fs::path& cwd, int nOut,
                           int nErr) {
    ExecProgram(SERIVOX_GEN_PATH, args, cwd, nOut, nErr);
}

// Waits for the child and fills how it ended into result: its exit status,
// the signal that ended it and the most memory it held.
void WaitFor(pid_t pid, CToolResult& result) {
    int nStatus = 0;
    struct rusage usage {};
    // A signal caught by the test may interrupt the wait, which is then simply repeated.
    while (::wait4(pid, &nStatus, 0, &usage) < 0) {
        if (errno != EINTR) {
            result.nExit = -1;
            return;
        }
    }
    // Exit status 3 gives nExit 3 and nSignal 0; death by SIGKILL gives -1 and 9.
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    result.nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
    result.nPeakRssKiB = usage.ru_maxrss;
}

// Any error but an interruption counts as the end, and the text read so far is returned.
std::string ReadAll(int nFd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(nFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The name is removed at once, so the file vanishes with its last descriptor, even if the test
// crashes.
int MakeCaptureFile() {
    char name[] = "/tmp/serivox-cli-capture-XXXXXX";
    const int nFd = ::mkstemp(name);
    if (nFd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    ::unlink(name);
    return nFd;
}

// The child's descriptors share this file offset, which its writes have moved to the end, hence
// the rewind. The descriptor is closed here, so each capture can be read once.
std::string ReadCaptured(int nFd) {
    ::lseek(nFd, 0, SEEK_SET);
    std::string text = ReadAll(nFd);
    ::close(nFd);
    return text;
}

}  // namespace

CToolResult RunTool(const std::vector<std::string>& args, const fs::path& cwd,
                    const CToolSetup& setup) {
    return RunProgram(SERIVOX_GEN_PATH, args, cwd, setup);
}

CToolResult RunProgram(const std::string& strProgram, const std::vector<std::string>& args,
                       const fs::path& cwd, const CToolSetup& setup) {
    const int nOut = MakeCaptureFile();
    const int nErr = MakeCaptureFile();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ExecProgram(strProgram, args, cwd, nOut, nErr, setup);
    }
    CToolResult result;
    WaitFor(pid, result);
    result.strOut = ReadCaptured(nOut);
    result.strErr = ReadCaptured(nErr);
    return result;
}

CToolResult RunToolReadingOneLine(const std::vector<std::string>& args, const fs::path& cwd) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int nErr = MakeCaptureFile();
    const pid_t pid = ::fork();
    // Without this the child would itself keep a reader on the pipe, and its writes would not fail
    // after the parent stops reading.
    if (pid == 0) {
        ::close(pipeFds[0]);
        ExecTool(args, cwd, pipeFds[1], nErr);
    }
    ::close(pipeFds[1]);
    CToolResult result;
    char c = 0;
    // Ends at the newline or at end of file; the latter comes only because the parent has closed
    // its own write end.
    while (::read(pipeFds[0], &c, 1) == 1) {
        result.strOut += c;
        if (c == '\n') {
            break;
        }
    }
    ::close(pipeFds[0]);
    // Waiting comes after closing the read end: a tool blocked on a full pipe then gets SIGPIPE or
    // EPIPE instead of hanging.
    WaitFor(pid, result);
    result.strErr = ReadCaptured(nErr);
    return result;
}

CToolProcess::CToolProcess(const std::vector<std::string>& args, const fs::path& cwd,
                           EStandardError standardError)
    : m_nOut(MakeCaptureFile()) {
    int nErr = -1;
    if (standardError != EStandardError::Captured) {
        if (::openpty(&m_nMaster, &nErr, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        // Tools started later must not hold the terminal open.
        ::fcntl(m_nMaster, F_SETFD, FD_CLOEXEC);
    } else {
        m_nErr = nErr = MakeCaptureFile();
    }
    m_nPid = ::fork();
    if (m_nPid == 0) {
        ExecTool(args, cwd, standardError == EStandardError::BothOnTerminal ? nErr : m_nOut, nErr);
    }
    // With the parent's copy gone, reading the master ends once the tool's side is closed. A
    // capture file stays open for Wait.
    if (m_nMaster >= 0) {
        ::close(nErr);
    }
}

CToolProcess::~CToolProcess() {
    if (m_nPid > 0) {
        Wait();
    }
}

void CToolProcess::Signal(int nSignal) {
    // After Wait the pid is -1, and kill with -1 would signal every process the user may reach.
    if (m_nPid > 0) {
        ::kill(m_nPid, nSignal);
    }
}

CToolResult CToolProcess::Wait() {
    CToolResult result;
    if (m_nPid <= 0) {
        return result;  // waited for already
    }
    if (m_nMaster >= 0) {
        // Read until the tool has closed its end (EIO on Linux), so that it
        // never blocks on a full terminal.
        result.strErr = ReadAll(m_nMaster);
        ::close(m_nMaster);
        m_nMaster = -1;
    }
    WaitFor(m_nPid, result);
    // Makes a second Wait, the destructor and Signal do nothing.
    m_nPid = -1;
    result.strOut = ReadCaptured(m_nOut);
    // Only for captured standard error; otherwise strErr keeps the terminal's text.
    if (m_nErr >= 0) {
        result.strErr = ReadCaptured(m_nErr);
        m_nErr = -1;
    }
    return result;
}
