#pragma once
// The chat's desktop side on the session bus: notifications through
// org.freedesktop.Notifications (a newer one of a conversation takes the place of the older
// through replaces_id; ActionInvoked of one of ours reaches onActionInvoked with its chatuid),
// and the unread total as a com.canonical.Unity.LauncherEntry "Update" of the program's
// .desktop entry. A bus or server that is not there posts nothing; nothing fails. No call waits:
// the notifications go one at a time, each once the server gave the one before its id (or the
// time-out passed), so that a newer one of a conversation names the one it replaces.

#include "Client/Desktop/Sources/Windows/Chat/HVChatNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class HVQtChatNotifierBus;

class HVQtChatNotifier : public HVChatNotifier {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int kTimeoutMilliseconds = 500;
    static constexpr const char* kLauncherURI = "application://halvane.desktop";

    // Registered under the abstract notifier's name, for the main window to make.
    static void registerClass();

    explicit HVQtChatNotifier(QDBusConnection bus);
    ~HVQtChatNotifier() override;
    void* cast(YClassName name) const override;

    void post(const YString* summary, const YString* body, const YString* chatUID) override;
    void closeAll() override;
    void setUnreadCount(long long count, const YString* label) override;

    // From the bus: the user invoked an action of a notification.
    void actionInvoked(uint32_t id, const QString& action);
    void notificationClosed(uint32_t id);

    // Whether notifications are still on their way to the server.
    bool isPosting() const { return posting_ || !queued_.empty(); }

private:
    struct Notification {
        std::string chat;
        QString summary;
        QString body;
    };

    void sendNext();
    void posted(const std::string& chat, uint32_t replaces, uint32_t id);
    void close(uint32_t id);

    QDBusConnection bus_;
    std::unique_ptr<HVQtChatNotifierBus> receiver_;
    // The last notification posted for each chatuid, and back.
    std::map<std::string, uint32_t> idsByChat_;
    std::map<uint32_t, std::string> chatsById_;
    // Waiting for the one on its way; at most one of a conversation, the newest.
    std::deque<Notification> queued_;
    bool posting_ = false;
    // closeAll came while one was on its way: it is closed once the server names it.
    bool closeArriving_ = false;
};

// The receiver of the notification server's signals (a QObject for the bus's slots).
class HVQtChatNotifierBus : public QObject {
    Q_OBJECT
public:
    explicit HVQtChatNotifierBus(HVQtChatNotifier* owner) : owner_(owner) {}

public slots:
    void actionInvoked(uint id, const QString& action) { owner_->actionInvoked(id, action); }
    void notificationClosed(uint id, uint reason)
    {
        (void)reason;
        owner_->notificationClosed(id);
    }

private:
    HVQtChatNotifier* owner_;
};
