#pragma once
// The one private Secret Service of the server-list test program (a session bus of its own with
// an unlocked gnome-keyring on it), started by the first test that asks for it and stopped when
// the program ends. The process keeps its first session bus connection, so every test of the
// program must use this one rather than start another.

#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Keychain/KeychainTestSession.h"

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

} // namespace server_list_test

// Skips (fails under CI) without the tools, fails when the service does not start.
#define SERVER_LIST_REQUIRE_SECRET_SERVICE()                                                                 \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("dbus-daemon");                                                                 \
        HALVANE_REQUIRE_TOOL("gnome-keyring-daemon");                                                        \
        HALVANE_REQUIRE_TOOL("secret-tool");                                                                 \
        HALVANE_REQUIRE_TOOL("gdbus");                                                                       \
        ASSERT_EQ(::server_list_test::secretServiceStartFailure(), "");                                      \
    } while (0)
