#pragma once
// The one private Secret Service of a test program (the server list's, the VNC session's: a
// session bus of its own with an unlocked gnome-keyring on it), started before the first test
// suite that uses it and stopped when the program ends. The process keeps its first session bus
// connection, so every test of the program must use this one rather than start another. It is
// started from SetUpTestSuite, outside any test's temporary home, which is removed when that test
// ends.

#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Keychain/KeychainTestSession.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <gtest/gtest.h>

#include <string>

namespace server_list_test {

// Whether the tools of the service are installed.
inline bool secretServiceToolsPresent()
{
    for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
        if (halvane::test::findTool(tool).empty()) return false;
    return true;
}

// Empty once the service runs, else what failed.
inline const std::string& secretServiceStartFailure()
{
    static halvane::test::SecretServiceSession session;
    static const std::string failure = session.start();
    return failure;
}

// Waits until the keychain's queued calls are done, before secret-tool reads the store.
using halvane::test::keyringSettled;

// The base of test suites that talk to the service: they skip (fail under CI) without its
// tools and fail when it does not start.
class SecretServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (secretServiceToolsPresent()) secretServiceStartFailure();
    }

    void SetUp() override
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            HALVANE_REQUIRE_TOOL(tool);
        ASSERT_EQ(secretServiceStartFailure(), "");
    }
};

} // namespace server_list_test
