#pragma once
// Runs a test body as the unprivileged user nobody: the tests run as root, who may read and write
// everything, so access-denied cases need a child process that has given that up.

#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvane::test {

// Runs `body` in a child that has become the user nobody (65534) and returns its exit status,
// which is what the body returned; 100 when the child could not become nobody, 101 when it died.
// With a folder the child enters it while still root, so the body reaches what is there by
// relative paths even when a folder above it (the temporary folder's own) is closed to nobody; 99
// when it could not.
template <class Body> int asNobodyIn(const std::string& folder, Body body)
{
    pid_t child = ::fork();
    if (child == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(99);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

template <class Body> int asNobody(Body body) { return asNobodyIn(std::string(), body); }

} // namespace halvane::test
