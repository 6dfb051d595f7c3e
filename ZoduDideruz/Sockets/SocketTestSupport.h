#pragma once
// Helpers of the socket tests: running outside programs (Python as an independent peer and
// oracle) and running one test again inside a network namespace that it sets up itself.

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace halvane::test::sockets {

// Runs a shell command line; its standard output, and the exit status in `status`.
inline std::string runCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// A Python script run with a hard time limit, the script given on standard input.
inline std::string runPython(const std::string& script, int* status = nullptr)
{
    std::string command = "timeout 30 /usr/bin/python3 - <<'HALVANE_PY'\n" + script + "\nHALVANE_PY\n";
    return runCommand(command, status);
}

inline constexpr const char* kNamespaceVariable = "HALVANE_SOCKETS_IN_NAMESPACE";

// True in the copy of the test program that runs inside the namespace.
inline bool insideNamespace()
{
    const char* value = getenv(kNamespaceVariable);
    return value && std::string(value) == "1";
}

// Runs the current test again in a new network (and mount) namespace after the shell commands
// in `setup`; the test passes when that run passes.
inline void runCurrentTestInNamespace(const std::string& setup)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    char program[4096] = {};
    if (readlink("/proc/self/exe", program, sizeof program - 1) <= 0) FAIL() << "no program path";
    std::string command = std::string("env ") + kNamespaceVariable + "=1 timeout 60 unshare -n -m sh -c '" +
                          setup + " && exec \"$0\" --gtest_filter=\"$1\" --gtest_color=no' '" + program +
                          "' '" + filter + "' 2>&1";
    int status = -1;
    std::string output = runCommand(command, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace halvane::test::sockets
