#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` in a forked copy of the test whose files cannot grow past `limitBytes`, as on a
// full disk: a write past the limit fails (SIGXFSZ is ignored, so it does not end the process).
// The limit never reaches the test itself or any other test. Checks inside `body` count in the
// copy; the result is a failure here when any of them failed there or the copy did not end
// normally. What the copy left on disk can be checked afterwards.
inline ::testing::AssertionResult underFileSizeLimit(rlim_t limitBytes,
                                                     const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        int code = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 3;
        if (code == 0) {
            body();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // No destructors: the temporary folders belong to the test that forked.
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return ::testing::AssertionFailure() << "waitpid failed";
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure()
               << "the limited copy ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure()
               << "checks failed under the file-size limit (exit " << WEXITSTATUS(status) << ")";
    return ::testing::AssertionSuccess();
}
