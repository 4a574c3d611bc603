// A shell command run in a folder for the tests that hand our files to
// other programs: what it prints on standard output and standard error
// together, and its exit status.
#pragma once

#include <cstdio>
#include <string>

struct CCommandResult {
    std::string strOutput;
    int nStatus = -1;  // as pclose gives it; -1 when the shell could not start
};

inline CCommandResult RunIn(const std::string& strDir, const std::string& strCommand) {
    CCommandResult result;
    const std::string strFull = "cd '" + strDir + "' && " + strCommand + " 2>&1";
    FILE* pPipe = ::popen(strFull.c_str(), "r");
    if (pPipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0;) {
        result.strOutput.append(buffer, n);
    }
    result.nStatus = ::pclose(pPipe);
    return result;
}
