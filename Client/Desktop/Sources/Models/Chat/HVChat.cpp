#include "Client/Desktop/Sources/Models/Chat/HVChat.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Engine/NetScanner/MHVChatDelegate.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChat::kClassName = "HVChat";

const char* const kMessageDescriptionIsNewKey = "isNew";
const char* const kMessageDescriptionFromKey = "from";
const char* const kMessageDescriptionTextKey = "text";
const char* const kMessageDescriptionUsernameKey = "username";

namespace {

const char* const kTag = "HVChat";

YObject* createChat()
{
    return new HVChat;
}

bool isText(const YString* text, const char* value)
{
    return text && text->isEqualToString(YStr(value));
}

} // namespace

void HVChat::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, createChat);
}

YSmartPtr<HVChat> HVChat::shared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory || factory->implementationCount(true, kClassName) == 0) return nullptr;
    return YCast<HVChat>(factory->sharedInstance(true, kClassName));
}

HVChat::HVChat() : dialogsByChatUID_(YMutableDictionary::dictionary()), dialogs_(YMutableArray::array()) {}

HVChat::~HVChat()
{
    leaveDelegate();
    dropDialogs();
    if (selectedDialog_) selectedDialog_->detachFromChat();
}

void* HVChat::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MHVChat::kClassName || name == MObject::kClassName)
        return const_cast<MHVChat*>(static_cast<const MHVChat*>(this));
    return nullptr;
}

void HVChat::leaveDelegate()
{
    if (!delegate_) return;
    delegate_->onStateChanged.removeTarget(this);
    delegate_->onChatMessage.removeTarget(this);
}

void HVChat::setDelegate(MHVChatDelegate* delegate)
{
    leaveDelegate();
    delegate_ = delegate;
    if (delegate_) {
        delegate_->onStateChanged.add(this, &HVChat::updateState);
        delegate_->onChatMessage.add(this, &HVChat::didReceivePacket);
    }
    updateState();
}

YSmartPtr<MHVChatDelegate> HVChat::delegate() const
{
    return delegate_;
}

YSmartPtr<YString> HVChat::selfUID() const
{
    return selfUID_;
}

int32_t HVChat::send(const YDictionary* packet)
{
    return delegate_ ? delegate_->sendChat(packet) : -1;
}

YSmartPtr<YArray> HVChat::dialogs() const
{
    return YArray::arrayWithArray(dialogs_);
}

void HVChat::dropDialogs()
{
    for (uint64_t i = 0; i < dialogs_->count(); ++i) static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i))->detachFromChat();
    dialogsByChatUID_->removeAllObjects();
    dialogs_->removeAllObjects();
}

void HVChat::updateState()
{
    if (!delegate_) return;
    bool connected = delegate_->isConnected();
    bool loggedIn = delegate_->isLoggedIn();
    YLog(kTag, this, kYLogLevelDebug, "connected: %d, logged in: %d.", connected ? 1 : 0, loggedIn ? 1 : 0);
    notLoggedIn_ = !(connected && loggedIn);
    if (notLoggedIn_) {
        YLog(kTag, this, kYLogLevelInfo, "clearing all dialogs.");
        dropDialogs();
        onStateUpdated.call(this);
        return;
    }
    requestChats();
    resendPendingMessages();
}

void HVChat::requestChats()
{
    send(HVChatPackets::queryPacket("get-chats"));
}

void HVChat::requestUndelivered()
{
    send(HVChatPackets::queryPacket("get-undelivered"));
}

void HVChat::resendPendingMessages()
{
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (dialog->hasPendingMessages()) send(dialog->pendingMessagesPacket());
    }
}

void HVChat::didReceivePacket(YDictionary* packet)
{
    if (!packet) return;
    YSmartPtr<YString> chatUID = packet->stringForKey(YStr("chatuid"));
    if (!chatUID) {
        if (isText(packet->stringForKey(YStr("tag")), "iq")) processQueries(packet);
        return;
    }
    YSmartPtr<HVChatDialog> dialog = dialogForChatUID(chatUID);
    if (!dialog) {
        YLog(kTag, this, kYLogLevelWarn, "no dialog with id: %s, dialogs: %d.", YUTF8OrEmpty(chatUID),
             static_cast<int>(dialogsByChatUID_->count()));
        return;
    }
    if (dialog->processPacket(packet)) postTextMessage(dialog, packet);
}

void HVChat::postTextMessage(HVChatDialog* dialog, const YDictionary* packet)
{
    YSmartPtr<YArray> content = packet->arrayForKey(YStr("content"));
    YSmartPtr<YDictionary> last = content && content->count() ? content->dictionaryAtIndex(content->count() - 1) : nullptr;
    if (!last) return;
    YSmartPtr<YNumber> status = last->numberForKey(YStr("status"));
    YSmartPtr<YString> from = last->stringForKey(YStr("from"));
    YSmartPtr<YString> body = last->stringForKey(YStr("body"));
    if (!status || !from || !body) return;
    YSmartPtr<YMutableDictionary> description = YMutableDictionary::dictionary();
    description->setObjectForKey(YNumber::numberWithBool(status->longLongValue() == 0), YStr(kMessageDescriptionIsNewKey));
    description->setObjectForKey(from, YStr(kMessageDescriptionFromKey));
    description->setObjectForKey(body, YStr(kMessageDescriptionTextKey));
    description->setOptionalObjectForKey(last->stringForKey(YStr("username")), YStr(kMessageDescriptionUsernameKey));
    onTextMessage.call(dialog, description);
}

void HVChat::processQueries(const YDictionary* packet)
{
    YSmartPtr<YArray> content = packet->arrayForKey(YStr("content"));
    for (uint64_t i = 0; content && i < content->count(); ++i) {
        YSmartPtr<YDictionary> item = content->dictionaryAtIndex(i);
        YSmartPtr<YString> query = item ? item->stringForKey(YStr("query")) : nullptr;
        if (!query) continue;
        if (isText(query, "set-chats")) {
            setChats(item);
            updateUnreadCount();
            onStateUpdated.call(this);
            requestUndelivered();
            continue;
        }
        bool changed = false;
        for (uint64_t d = 0; d < dialogs_->count() && !changed; ++d)
            changed = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(d))->processQuery(item);
        if (isText(query, "set-unread-counts")) updateUnreadCount();
        if (changed) {
            dialogs_->sortUsingFunction(compareDialogs);
            onStateUpdated.call(this);
        }
    }
}

void HVChat::setChats(const YDictionary* item)
{
    selfUID_ = item->stringForKey(YStr("selfuid"));
    YSmartPtr<YMutableDictionary> table = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    YSmartPtr<YArray> chats = item->arrayForKey(YStr("chats"));
    for (uint64_t i = 0; chats && i < chats->count(); ++i) {
        YSmartPtr<YDictionary> entry = chats->dictionaryAtIndex(i);
        YSmartPtr<YString> chatUID = entry ? entry->stringForKey(YStr("chatuid")) : nullptr;
        if (!chatUID || table->objectForKey(chatUID)) continue;
        YSmartPtr<HVChatDialog> dialog = dialogForChatUID(chatUID);
        if (!dialog) dialog = YMake<HVChatDialog>(static_cast<MHVChat*>(this));
        dialog->updateWithDictionary(entry);
        table->setObjectForKey(dialog, chatUID);
        list->addObject(dialog);
    }
    list->sortUsingFunction(compareDialogs);
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* old = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (!table->objectForKey(old->chatUID())) old->detachFromChat();
    }
    dialogsByChatUID_ = table;
    dialogs_ = list;
}

void HVChat::updateUnreadCount()
{
    long long total = 0;
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (!dialog->isActive()) total += static_cast<long long>(dialog->unreadCount());
    }
    onUnreadCountUpdated.call(this, total);
}

namespace {

// 0 online (no "lastseen"), 1 last seen at a date, 2 never online.
int32_t lastSeenKind(const HVChatDialog* dialog, YSmartPtr<YDate>* date)
{
    YSmartPtr<YArray> participants = dialog->participants();
    YSmartPtr<YDictionary> first = participants->count() ? participants->dictionaryAtIndex(0) : nullptr;
    YSmartPtr<YObject> lastSeen = first ? first->objectForKey(YStr("lastseen")) : nullptr;
    if (!lastSeen) return 0;
    *date = YCast<YDate>(lastSeen.get());
    return *date ? 1 : 2;
}

} // namespace

int64_t HVChat::compareDialogs(const YObject* a, const YObject* b, void*)
{
    auto* da = static_cast<const HVChatDialog*>(a);
    auto* db = static_cast<const HVChatDialog*>(b);
    YSmartPtr<YDate> dateA;
    YSmartPtr<YDate> dateB;
    int32_t kindA = lastSeenKind(da, &dateA);
    int32_t kindB = lastSeenKind(db, &dateB);
    if (kindA != kindB) return kindA < kindB ? -1 : 1;
    if (kindA == 1) {
        int32_t order = dateA->compare(dateB);
        if (order != 0) return order;
    }
    YSmartPtr<YString> uidA = da->chatUID();
    YSmartPtr<YString> uidB = db->chatUID();
    return uidA->compare(uidB);
}

YSmartPtr<HVChatDialog> HVChat::dialogForChatUID(const YString* chatUID) const
{
    return chatUID ? dialogsByChatUID_->objectForKeyAs<HVChatDialog>(chatUID) : nullptr;
}

namespace {

bool hasParticipantWith(const HVChatDialog* dialog, const char* key, const YString* value)
{
    YSmartPtr<YArray> participants = dialog->participants();
    for (uint64_t i = 0; i < participants->count(); ++i) {
        YSmartPtr<YDictionary> participant = participants->dictionaryAtIndex(i);
        YSmartPtr<YString> text = participant ? participant->stringForKey(YStr(key)) : nullptr;
        if (text && text->isEqualToString(value)) return true;
    }
    return false;
}

} // namespace

YSmartPtr<HVChatDialog> HVChat::dialogForMachineUID(const YString* machineUID) const
{
    for (uint64_t i = 0; machineUID && i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (hasParticipantWith(dialog, "machineuid", machineUID)) return dialog;
    }
    return nullptr;
}

YSmartPtr<HVChatDialog> HVChat::dialogForUserID(const YString* userUID) const
{
    for (uint64_t i = 0; userUID && i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (hasParticipantWith(dialog, "uid", userUID)) return dialog;
    }
    return nullptr;
}

YSmartPtr<HVChatDialog> HVChat::firstUnreadDialog() const
{
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        if (dialog->unreadCount() != 0) return dialog;
    }
    return nullptr;
}

YSmartPtr<YMutableArray> HVChat::dialogsMatchingSearchString(const YString* search) const
{
    if (!search || search->length() == 0) return YMutableArray::arrayWithArray(dialogs_);
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        YSmartPtr<YString> title = dialog->title();
        if (title && title->rangeOfStringWithOptions(search, kYStringCaseInsensitive).location != YNotFound)
            found->addObject(dialog);
    }
    return found;
}

void HVChat::selectDialog(const YString* chatUID)
{
    for (uint64_t i = 0; i < dialogs_->count(); ++i) {
        auto* dialog = static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i));
        dialog->setActive(false);
        if (chatUID && YEqualObjects(dialog->chatUID(), chatUID)) selectedDialog_ = dialog;
    }
}

void HVChat::clearSelectedDialog()
{
    for (uint64_t i = 0; i < dialogs_->count(); ++i) static_cast<HVChatDialog*>(dialogs_->objectAtIndex(i))->setActive(false);
    selectedDialog_ = nullptr;
}
