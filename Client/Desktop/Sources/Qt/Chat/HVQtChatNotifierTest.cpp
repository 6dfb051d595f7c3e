// The chat's notifications and launcher count against a notification server written for the
// tests (Tests/ChatNotifications/notification_server.py) on a private session bus: what Notify
// carries, a newer notification of a conversation in the place of the older, the action coming
// back with its chatuid, closing, and the launcher entry's Update signal; and a server that never
// answers, which holds no window.

#include "Client/Desktop/Sources/Qt/Chat/HVQtChatNotifier.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/Portal/HVDesktopPortalPeer.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/TestGate.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <QDBusConnection>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
    const std::string launcherOn =
        R"({"properties": {"count": 250, "count-visible": true}, "signal": "LauncherEntry.Update", "uri": "application://halvane.desktop"})";
    const std::string launcherOff =
        R"({"properties": {"count": 0, "count-visible": false}, "signal": "LauncherEntry.Update", "uri": "application://halvane.desktop"})";
    auto notify = [](const char* body, int id, int replaces) {
        return std::string(R"({"actions": ["default", "View Message"], "app": "Halvane", "body": ")") + body +
               R"(", "call": "Notify", "id": )" + std::to_string(id) + R"(, "replaces": )" + std::to_string(replaces) +
               R"(, "summary": "Halvane Cloud", "timeout": 0})";
    };
    const std::string last = notify(R"(Message from bob@x\nhi)", 2, 0);
    std::string log;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        log = server.ask("log");
        return !notifier->isPosting() && log.find(last) != std::string::npos && log.find(launcherOff) != std::string::npos;
    }));
    // The notifications go one by one, in their order, each naming the one it replaces; the
    // launcher's count, which waits for no answer, in its own order beside them.
    const std::vector<std::string> inOrder[] = {
        {notify(R"(Message from ann@x\nhello)", 1, 0), notify(R"(Message from ann@x\nagain)", 1, 1), last},
        {launcherOn, launcherOff}};
    for (const std::vector<std::string>& entries : inOrder) {
        size_t at = 0;
        for (const std::string& entry : entries) {
            size_t found = log.find(entry, at);
            EXPECT_NE(found, std::string::npos) << entry << " in order in " << log;
            at = found == std::string::npos ? at : found + entry.size();
        }
    }

    // The action of one of ours comes back with its chatuid; one of another program's does not.
    ASSERT_TRUE(server.command("invoke 7 default"));
    ASSERT_TRUE(server.command("invoke 2 default"));
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return !invoked->chats.empty(); }));
    EXPECT_EQ(invoked->chats, "C2");

    notifier->closeAll();
    const std::string closed = R"({"call": "CloseNotification", "id": 1}, {"call": "CloseNotification", "id": 2})";
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return (log = server.ask("log")).find(closed) != std::string::npos; })) << log;
    notifier = nullptr;
    server.stop();
}

// Closing all while a notification is on its way and another waits: the waiting one is never
// shown, the one on its way is closed once the server names it.
TEST(HVQtChatNotifier, CloseAllAlsoClosesTheNotificationOnItsWayAndDropsTheWaitingOnes)
{
    HALVANE_REQUIRE(notificationPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
    ASSERT_NE(chatSessionBus(), nullptr) << "the private dbus-daemon did not start";
    halvane::test::ensureQtApplication();
    DesktopPortalPeer server(halvane::test::sourcePath("Tests/ChatNotifications/notification_server.py").string());
    ASSERT_TRUE(server.start()) << "the notification server did not take its name";
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(chatSessionBus()->address()), "halvane-chat-close");
    YSmartPtr<HVQtChatNotifier> notifier = YMake<HVQtChatNotifier>(bus);

    notifier->post(YStr("Halvane Cloud"), YStr("first"), YStr("C1"));
    notifier->post(YStr("Halvane Cloud"), YStr("second"), YStr("C2"));
    notifier->closeAll();
    std::string log;
    const std::string closed = R"({"call": "CloseNotification", "id": 1})";
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return !notifier->isPosting() && (log = server.ask("log")).find(closed) != std::string::npos;
    })) << log;
    halvane::test::processQtPending();
    log = server.ask("log");
    EXPECT_NE(log.find(R"("body": "first")"), std::string::npos) << log;
    EXPECT_EQ(log.find(R"("body": "second")"), std::string::npos) << log;
    notifier = nullptr;
    server.stop();
}

// A notification server that takes every call and never answers: posting returns at once, the
// loop keeps turning while the notifications wait out their time-outs one by one, and closing and
// ending the notifier are not held.
TEST(HVQtChatNotifier, AServerThatNeverAnswersHoldsNoWindow)
{
    HALVANE_REQUIRE(notificationPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
    ASSERT_NE(chatSessionBus(), nullptr) << "the private dbus-daemon did not start";
    halvane::test::ensureQtApplication();
    DesktopPortalPeer silent(halvane::test::sourcePath("Tests/Support/silent_secret_service.py").string(),
                             {"org.freedesktop.Notifications"});
    ASSERT_TRUE(silent.start()) << "the silent notification server did not take its name";
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(chatSessionBus()->address()), "halvane-chat-silent");
    YSmartPtr<HVQtChatNotifier> notifier = YMake<HVQtChatNotifier>(bus);

    for (const char* chat : {"C1", "C1", "C2", "C1"}) notifier->post(YStr("Halvane Cloud"), YStr("hello"), YStr(chat));
    notifier->setUnreadCount(3, YStr("3"));
    EXPECT_TRUE(notifier->isPosting());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks += notifier->isPosting() ? 1 : 0; });
    tick.start(10);
    // One on its way and one waiting for each conversation: three time-outs at most.
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return !notifier->isPosting(); }, 10));
    EXPECT_GE(ticks, 10);
    notifier->post(YStr("Halvane Cloud"), YStr("again"), YStr("C2"));
    notifier->closeAll();
    notifier = nullptr;
    silent.stop();
}

} // namespace
