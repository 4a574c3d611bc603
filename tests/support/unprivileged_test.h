// A fixture for tests of permissions: a temporary folder handed to the user
// whose permissions the system checks (unprivileged.h), and a way to run
// steps as that user. Skips where root has no such user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

class CUnprivilegedTest : public testing::Test {
protected:
    void SetUp() override {
        const std::optional<CUnprivilegedUser> user = FindUnprivilegedUser();
        if (!user) {
            GTEST_SKIP() << "running as root with no user 'nobody' to check permissions as";
        }
        m_user = *user;
        ASSERT_TRUE(HandOver(m_dir.Path(), m_user));
    }

    // Runs fn as the user and gives what fn returned; fails the test when the
    // child process cannot become the user.
    std::string RunUnprivileged(const std::function<std::string()>& fn) {
        const std::optional<std::string> strOut = RunAs(m_user, fn);
        if (!strOut) {
            ADD_FAILURE() << "the child process could not become the user 'nobody'";
            return {};
        }
        return *strOut;
    }

    CTempDir m_dir;
    CUnprivilegedUser m_user;
};
