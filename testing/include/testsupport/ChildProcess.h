// Work a test hands to a child process: a call that might block for good
// (a time limit ends it), or one that must run as another user.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testsupport {

// Runs fn in a forked child and gives the child's exit code, fn's result;
// -1 when the child did not end by itself (a signal ended it, such as the
// alarm of the time limit). With seconds > 0 an alarm ends a child that runs
// longer. The child leaves with _exit: it never returns into the test, so
// nothing of the test is destroyed or reported twice.
inline int RunInChild(const std::function<int()>& fn, unsigned seconds = 0) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot start a child process";
        return -1;
    }
    if (pid == 0) {
        if (seconds > 0) ::alarm(seconds);
        ::_exit(fn());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same as the user nobody when the test runs as root, whom permissions
// do not stop; a child that cannot become nobody gives 99.
inline int RunAsNobody(const std::function<int()>& fn, unsigned seconds = 0) {
    return RunInChild(
        [&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 99;
            return fn();
        },
        seconds);
}

}  // namespace testsupport
