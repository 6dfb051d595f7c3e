#include "Client/Desktop/Sources/Qt/Chat/HVQtChatNotifier.h"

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
    std::string chat = chatUID ? YUTF8OrEmpty(chatUID) : "";
    auto previous = chat.empty() ? idsByChat_.end() : idsByChat_.find(chat);
    uint32_t replaces = previous == idsByChat_.end() ? 0 : previous->second;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    QStringList actions{QStringLiteral("default"), qString(YLocalizedString("View Message", "[Mac] Chat - user notification action button"))};
    call << QStringLiteral("Halvane") << replaces << QStringLiteral("halvane") << qString(summary) << qString(body) << actions
         << QVariantMap{} << kNeverExpires;
    QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    uint32_t id = reply.arguments().first().toUInt();
    if (id == 0 || chat.empty()) return;
    if (replaces && replaces != id) chatsById_.erase(replaces);
    idsByChat_[chat] = id;
    chatsById_[id] = chat;
}

void HVQtChatNotifier::closeAll()
{
    if (!bus_.isConnected()) return;
    for (const auto& [id, chat] : chatsById_) {
        (void)chat;
        bus_.call(QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification") << id, QDBus::Block,
                  kTimeoutMilliseconds);
    }
    idsByChat_.clear();
    chatsById_.clear();
}

void HVQtChatNotifier::setUnreadCount(long long count, const YString*)
{
    if (!bus_.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, "Update");
    QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(count > 0 ? count : 0)},
                           {QStringLiteral("count-visible"), count > 0}};
    signal << QString::fromUtf8(kLauncherURI) << properties;
    bus_.send(signal);
}

void HVQtChatNotifier::actionInvoked(uint32_t id, const QString& action)
{
    auto found = chatsById_.find(id);
    if (found == chatsById_.end() || action != QStringLiteral("default")) return;
    YSmartPtr<YString> chat = YStr(found->second.c_str());
    onActionInvoked.call(chat);
}

void HVQtChatNotifier::notificationClosed(uint32_t id)
{
    auto found = chatsById_.find(id);
    if (found == chatsById_.end()) return;
    auto byChat = idsByChat_.find(found->second);
    if (byChat != idsByChat_.end() && byChat->second == id) idsByChat_.erase(byChat);
    chatsById_.erase(found);
}
