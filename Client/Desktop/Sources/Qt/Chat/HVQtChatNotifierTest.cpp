// The chat's notifications and launcher count against a notification server written for the
// tests (Tests/ChatNotifications/notification_server.py) on a private session bus: what Notify
// carries, a newer notification of a conversation in the place of the older, the action coming
// back with its chatuid, closing, and the launcher entry's Update signal.

#include "Client/Desktop/Sources/Qt/Chat/HVQtChatNotifier.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/Portal/HVDesktopPortalPeer.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/TestGate.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using halvane::test::DesktopPortalPeer;

halvane::test::PrivateSessionBus* chatSessionBus()
{
    static std::unique_ptr<halvane::test::PrivateSessionBus> bus = [] {
        auto made = std::make_unique<halvane::test::PrivateSessionBus>();
        if (!made->start().empty()) made.reset();
        return made;
    }();
    return bus.get();
}

bool notificationPeerAvailable()
{
    return !halvane::test::findTool("dbus-daemon").empty() &&
           std::system((std::string(DesktopPortalPeer::kPython) +
                        " -c 'import dbus, dbus.service, dbus.mainloop.glib; from gi.repository import GLib'")
                           .c_str()) == 0;
}

class Invoked : public YObject {
public:
    void chat(YString* chatUID) { chats += (chats.empty() ? "" : " ") + std::string(YUTF8OrEmpty(chatUID)); }
    std::string chats;
};

TEST(HVQtChatNotifier, NotificationsReplaceEachOtherComeBackWithTheirChatAndCountOnTheLauncher)
{
    HALVANE_REQUIRE(notificationPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
    ASSERT_NE(chatSessionBus(), nullptr) << "the private dbus-daemon did not start";
    halvane::test::ensureQtApplication();
    DesktopPortalPeer server(halvane::test::sourcePath("Tests/ChatNotifications/notification_server.py").string());
    ASSERT_TRUE(server.start()) << "the notification server did not take its name";

    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(chatSessionBus()->address()), "halvane-chat-test");
    ASSERT_TRUE(bus.isConnected());
    YSmartPtr<HVQtChatNotifier> notifier = YMake<HVQtChatNotifier>(bus);
    YSmartPtr<Invoked> invoked = YMake<Invoked>();
    notifier->onActionInvoked.addSynchronous(invoked.get(), &Invoked::chat);

    notifier->post(YStr("Halvane Cloud"), YStr("Message from ann@x\nhello"), YStr("C1"));
    notifier->post(YStr("Halvane Cloud"), YStr("Message from ann@x\nagain"), YStr("C1"));
    notifier->post(YStr("Halvane Cloud"), YStr("Message from bob@x\nhi"), YStr("C2"));
    notifier->setUnreadCount(250, YStr("99+"));
    notifier->setUnreadCount(0, nullptr);
    const std::string launcherOff =
        R"({"properties": {"count": 0, "count-visible": false}, "signal": "LauncherEntry.Update", "uri": "application://halvane.desktop"})";
    std::string log;
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return (log = server.ask("log")).find(launcherOff) != std::string::npos; }));
    auto notify = [](const char* body, int id, int replaces) {
        return std::string(R"({"actions": ["default", "View Message"], "app": "Halvane", "body": ")") + body +
               R"(", "call": "Notify", "id": )" + std::to_string(id) + R"(, "replaces": )" + std::to_string(replaces) +
               R"(, "summary": "Halvane Cloud", "timeout": 0})";
    };
    EXPECT_EQ(log, "[" + notify(R"(Message from ann@x\nhello)", 1, 0) + ", " + notify(R"(Message from ann@x\nagain)", 1, 1) + ", " +
                       notify(R"(Message from bob@x\nhi)", 2, 0) + ", " +
                       R"({"properties": {"count": 250, "count-visible": true}, "signal": "LauncherEntry.Update", "uri": "application://halvane.desktop"}, )" +
                       launcherOff + "]");

    // The action of one of ours comes back with its chatuid; one of another program's does not.
    ASSERT_TRUE(server.command("invoke 7 default"));
    ASSERT_TRUE(server.command("invoke 2 default"));
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return !invoked->chats.empty(); }));
    EXPECT_EQ(invoked->chats, "C2");

    notifier->closeAll();
    log = server.ask("log");
    EXPECT_NE(log.find(R"({"call": "CloseNotification", "id": 1}, {"call": "CloseNotification", "id": 2})"), std::string::npos) << log;
    notifier = nullptr;
    server.stop();
}

} // namespace
