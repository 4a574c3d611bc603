// Permission checks in tests. The system skips them for root, and the tests
// often run as root (CI does), so a test that needs a refusal runs its steps
// in a child process as the user "nobody"; run as anyone else, the child
// keeps that user.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct CUnprivilegedUser {
    uid_t nUid = 0;
    gid_t nGid = 0;
    bool bSwitch = false;  // the child must become this user
};

// The user whose permissions the system checks: "nobody" for root, the
// current user otherwise. Nullopt when root has no such user to become.
inline std::optional<CUnprivilegedUser> FindUnprivilegedUser() {
    if (::geteuid() != 0) {
        return CUnprivilegedUser{::geteuid(), ::getegid(), false};
    }
    const passwd* pUser = ::getpwnam("nobody");
    if (pUser == nullptr || pUser->pw_uid == 0) {
        return std::nullopt;
    }
    return CUnprivilegedUser{pUser->pw_uid, pUser->pw_gid, true};
}

// Gives the folder to the user, so that the child can work in it.
inline bool HandOver(const std::filesystem::path& folder, const CUnprivilegedUser& user) {
    return !user.bSwitch || ::chown(folder.c_str(), user.nUid, user.nGid) == 0;
}

// Runs fn in a child process as the user and gives what fn returned; nullopt
// when the child could not become the user (the caller skips). A child that
// dies gives a text that says so.
inline std::optional<std::string> RunAs(const CUnprivilegedUser& user,
                                        const std::function<std::string()>& fn) {
    constexpr int kCannotSwitch = 99;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "pipe failed";
    }
    const pid_t nChild = ::fork();
    if (nChild < 0) {
        return "fork failed";
    }
    if (nChild == 0) {
        ::close(pipeFds[0]);
        if (user.bSwitch && (::setgroups(0, nullptr) != 0 || ::setgid(user.nGid) != 0 ||
                             ::setuid(user.nUid) != 0 || ::geteuid() == 0)) {
            ::_exit(kCannotSwitch);
        }
        const std::string strOut = fn();
        std::size_t nDone = 0;
        while (nDone < strOut.size()) {
            const ssize_t n = ::write(pipeFds[1], strOut.data() + nDone, strOut.size() - nDone);
            if (n <= 0) {
                break;
            }
            nDone += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string strOut;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        strOut.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int nStatus = 0;
    ::waitpid(nChild, &nStatus, 0);
    if (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == kCannotSwitch) {
        return std::nullopt;
    }
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        return "the child process ended abnormally (status " + std::to_string(nStatus) + ")";
    }
    return strOut;
}
