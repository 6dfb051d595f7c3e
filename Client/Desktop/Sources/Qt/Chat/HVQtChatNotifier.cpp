/*
 * Posts chat notifications over D-Bus one at a time and publishes the unread count to the
 * launcher. post() queues, sendNext() sends the front entry, and the reply comes back through
 * posted(), which records the id and calls sendNext() again until the queue is empty. Two maps,
 * chat to id and id to chat, link the server's ids to conversations; clicks and closings reported
 * by the server are looked up there. posting_ marks the single call in flight, and closeAll()
 * relies on it to catch a notification whose id is not yet known.
 */
#include "Client/Desktop/Sources/Qt/Chat/HVQtChatNotifier.h"

#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <QDBusMessage>
#include <QVariantMap>

const YClassName HVQtChatNotifier::kClassName = "HVQtChatNotifier";

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
const char* const kLauncherPath = "/com/halvane/Halvane/Launcher";
const char* const kLauncherInterface = "com.canonical.Unity.LauncherEntry";
// Notifications of new messages stay until the user looks at them or they are replaced.
constexpr int32_t kNeverExpires = 0;

YObject* createNotifier()
{
    return new HVQtChatNotifier(QDBusConnection::sessionBus());
}

} // namespace

void HVQtChatNotifier::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(HVChatNotifier::kClassName, createNotifier);
}

HVQtChatNotifier::HVQtChatNotifier(QDBusConnection bus) : bus_(std::move(bus)), receiver_(std::make_unique<HVQtChatNotifierBus>(this))
{
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, "ActionInvoked", receiver_.get(), SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, "NotificationClosed", receiver_.get(), SLOT(notificationClosed(uint, uint)));
}

HVQtChatNotifier::~HVQtChatNotifier()
{
    if (bus_.isConnected()) bus_.disconnect(kService, kPath, kInterface, QString(), receiver_.get(), nullptr);
}

void* HVQtChatNotifier::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVChatNotifier::cast(name);
}

void HVQtChatNotifier::post(const YString* summary, const YString* body, const YString* chatUID)
{
    if (!bus_.isConnected()) return;
    // A null chatUID becomes an empty chat, which is never merged with a waiting one and never
    // enters the maps.
    Notification next{chatUID ? YUTF8OrEmpty(chatUID) : "", qString(summary), qString(body)};
    // A newer one of a conversation that has one waiting takes its place in the queue: it would
    // replace it on the screen at once anyway.
    for (Notification& waiting : queued_)
        if (!next.chat.empty() && waiting.chat == next.chat) {
            // Posting C1, C1, C2, C1 in a row makes three calls: the first C1 leaves at once, and
            // the fourth overwrites the second, ahead of C2.
            waiting = std::move(next);
            return;
        }
    queued_.push_back(std::move(next));
    if (!posting_) sendNext();
}

void HVQtChatNotifier::sendNext()
{
    if (queued_.empty()) return;
    Notification next = std::move(queued_.front());
    queued_.pop_front();
    // Looked up when sending, not in post(), because only by now has the previous answer stored
    // its id. 0 asks the server for a new notification.
    auto previous = next.chat.empty() ? idsByChat_.end() : idsByChat_.find(next.chat);
    uint32_t replaces = previous == idsByChat_.end() ? 0 : previous->second;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    QStringList actions{QStringLiteral("default"), qString(YLocalizedString("View Message", "[Mac] Chat - user notification action button"))};
    // Order and integer types must match the signature of Notify: replaces goes out as unsigned,
    // the expiry as signed 32-bit.
    call << QStringLiteral("Halvane") << replaces << QStringLiteral("halvane") << next.summary << next.body << actions
         << QVariantMap{} << kNeverExpires;
    posting_ = true;
    HVQtDBusCall::send(bus_, call, kTimeoutMilliseconds, receiver_.get(),
                       [this, chat = std::move(next.chat), replaces](const QDBusMessage& reply) {
                           // An error, a time-out or an empty reply gives 0, which posted() takes
                           // as nothing shown.
                           uint32_t id = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                             ? reply.arguments().first().toUInt()
                                             : 0;
                           posted(chat, replaces, id);
                       });
}

void HVQtChatNotifier::posted(const std::string& chat, uint32_t replaces, uint32_t id)
{
    posting_ = false;
    if (closeArriving_) {
        closeArriving_ = false;
        if (id != 0) close(id);
    } else if (id != 0 && !chat.empty()) {
        // The server may answer with another id than the one replaced: with replaces 4 and id 9,
        // entry 4 goes and the chat points to 9. After a failure (id 0) the old entries stay, so
        // the next message still replaces the old one.
        if (replaces && replaces != id) chatsById_.erase(replaces);
        idsByChat_[chat] = id;
        chatsById_[id] = chat;
    }
    sendNext();
}

void HVQtChatNotifier::close(uint32_t id)
{
    // Nothing of its answer matters: sent without waiting for it.
    bus_.send(QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification") << id);
}

void HVQtChatNotifier::closeAll()
{
    if (!bus_.isConnected()) return;
    for (const auto& [id, chat] : chatsById_) {
        (void)chat;
        close(id);
    }
    idsByChat_.clear();
    chatsById_.clear();
    // Nothing posted before stays: the waiting ones are not sent, the one on its way is closed.
    queued_.clear();
    // Stays false when nothing is in flight; otherwise the next notification posted would be
    // closed on arrival.
    closeArriving_ = posting_;
}

void HVQtChatNotifier::setUnreadCount(long long count, const YString*)
{
    if (!bus_.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, "Update");
    // A negative count is sent as 0 and hidden.
    QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(count > 0 ? count : 0)},
                           {QStringLiteral("count-visible"), count > 0}};
    signal << QString::fromUtf8(kLauncherURI) << properties;
    bus_.send(signal);
}

void HVQtChatNotifier::actionInvoked(uint32_t id, const QString& action)
{
    auto found = chatsById_.find(id);
    // Ids missing from the map, such as those of other programs, are ignored.
    if (found == chatsById_.end() || action != QStringLiteral("default")) return;
    YSmartPtr<YString> chat = YStr(found->second.c_str());
    onActionInvoked.call(chat);
}

void HVQtChatNotifier::notificationClosed(uint32_t id)
{
    auto found = chatsById_.find(id);
    if (found == chatsById_.end()) return;
    auto byChat = idsByChat_.find(found->second);
    // The chat may already point to a newer id, which must survive the closing of an older one.
    if (byChat != idsByChat_.end() && byChat->second == id) idsByChat_.erase(byChat);
    chatsById_.erase(found);
}
