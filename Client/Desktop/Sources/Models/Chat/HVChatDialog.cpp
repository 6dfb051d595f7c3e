#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"
#include "Engine/NetScanner/MHVChatDelegate.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"

const YClassName HVChatDialog::kClassName = "HVChatDialog";

HVChatDialog::HVChatDialog(MHVChat* owner)
    : owner_(owner), participants_(YArray::array()), senderRows_(YMutableDictionary::dictionary()),
      rows_(YMutableArray::array()), messagesByUID_(YMutableDictionary::dictionary()),
      pendingMessages_(YMutableArray::array()), pendingByTmpUID_(YMutableDictionary::dictionary()),
      unreportedReadUIDs_(YMutableArray::array())
{
}

HVChatDialog::~HVChatDialog()
{
    if (typingTimer_) typingTimer_->invalidate();
}

void* HVChatDialog::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVChatDialog::description() const
{
    return YString::stringWithFormat("<HVChatDialog: %s, unread %llu\nparticipants %s>",
                                     chatUID_ ? YUTF8OrEmpty(chatUID_) : "(null)",
                                     static_cast<unsigned long long>(unreadCount_),
                                     YDescriptionText(participants_).c_str());
}

void HVChatDialog::updateWithDictionary(const YDictionary* entry)
{
    chatUID_ = entry->stringForKey(YStr("chatuid"));
    unreadCount_ = HVChatPackets::countValue(entry->numberForKey(YStr("counter"))) & 0xFFFFFFFFu;
    YSmartPtr<YMutableArray> participants = YMutableArray::array();
    if (YSmartPtr<YArray> given = entry->arrayForKey(YStr("participants")))
        for (uint64_t i = 0; i < given->count(); ++i)
            if (YSmartPtr<YDictionary> participant = given->dictionaryAtIndex(i))
                participants->addObject(YMutableDictionary::dictionaryWithDictionary(participant));
    participants_ = participants;
}

void HVChatDialog::detachFromChat()
{
    owner_ = nullptr;
}

YSmartPtr<YArray> HVChatDialog::participants() const
{
    return participants_;
}

bool HVChatDialog::isTyping() const
{
    return typingTimer_ != nullptr;
}

namespace {

YSmartPtr<YDictionary> participantAt(const YArray* participants, uint64_t index)
{
    return index < participants->count() ? participants->dictionaryAtIndex(index) : nullptr;
}

bool hasLastSeen(const YDictionary* participant)
{
    return participant->objectForKey(YStr("lastseen")) != nullptr;
}

} // namespace

// With no transport there is nothing to say the peer is away, so the chat counts as connected.
static bool transportConnected(const MHVChat* owner)
{
    YSmartPtr<MHVChatDelegate> delegate = owner ? owner->delegate() : nullptr;
    return !delegate || delegate->isConnected();
}

bool HVChatDialog::isOnline() const
{
    if (!transportConnected(owner_)) return false;
    if (participants_->count() != 1) return true;
    return !hasLastSeen(participantAt(participants_, 0));
}

YSmartPtr<YString> HVChatDialog::title() const
{
    YSmartPtr<YMutableString> title = YMutableString::string();
    for (uint64_t i = 0; i < participants_->count(); ++i) {
        YSmartPtr<YDictionary> participant = participantAt(participants_, i);
        YSmartPtr<YString> name = participant->stringForKey(YStr("name"));
        YSmartPtr<YString> machine = participant->stringForKey(YStr("machineuid"));
        if (i > 0) title->appendString(YStr(", "));
        if (name && machine) {
            title->appendString(name);
            title->appendFormat(" (%s)", YUTF8OrEmpty(machine));
        } else {
            title->appendString(participant->stringForKey(YStr("uid")));
        }
    }
    return title;
}

YSmartPtr<YString> HVChatDialog::subtitle() const
{
    bool connected = transportConnected(owner_);
    uint64_t count = participants_->count();
    if (count >= 2) {
        const char* comment = "Chat - group dialog subtitle";
        if (!connected)
            return YString::stringWithFormat(YLocalizedString("%lu members", comment), static_cast<unsigned long>(count));
        unsigned long online = 0;
        for (uint64_t i = 0; i < count; ++i)
            if (!hasLastSeen(participantAt(participants_, i))) ++online;
        return YString::stringWithFormat(YLocalizedString("%lu members, %lu online", comment),
                                         static_cast<unsigned long>(count), online);
    }
    const char* comment = "Chat - single dialog subtitle";
    YSmartPtr<YDictionary> participant = participantAt(participants_, 0);
    YSmartPtr<YObject> lastSeen = participant ? participant->objectForKey(YStr("lastseen")) : nullptr;
    if (lastSeen) {
        YSmartPtr<YDate> date = YCast<YDate>(lastSeen.get());
        if (!date) return YLocalizedString("Never been online", comment);
        YSmartPtr<YDateFormatter> formatter = YDateFormatter::instance();
        YSmartPtr<YString> when = formatter ? formatter->stringFromDate(date) : nullptr;
        if (when && when->length() > 0)
            return YString::stringWithFormat(YLocalizedString("Last seen %s", comment), YUTF8OrEmpty(when));
    }
    return YLocalizedString(connected ? "Online" : "Offline", comment);
}

uint64_t HVChatDialog::rowCount() const
{
    return rows_->count();
}

YSmartPtr<YObject> HVChatDialog::rowAtIndex(uint64_t index) const
{
    return index < rows_->count() ? YSmartPtr<YObject>(rows_->objectAtIndex(index)) : nullptr;
}

bool HVChatDialog::isFirstMessageOfRun(uint64_t row) const
{
    YSmartPtr<YDictionary> message = YCast<YDictionary>(rowAtIndex(row).get());
    YSmartPtr<YString> key = message ? senderKey(message) : nullptr;
    if (!key) return true;
    YSmartPtr<YMutableIndexSet> rows = senderRows_->objectForKeyAs<YMutableIndexSet>(key);
    return !rows || !rows->containsIndex(row + 1);
}

YSmartPtr<YString> HVChatDialog::senderKey(const YDictionary* message)
{
    YSmartPtr<YString> from = message->stringForKey(YStr("from"));
    YSmartPtr<YString> username = message->stringForKey(YStr("username"));
    if (from && username) return YString::stringWithFormat("%s[%s]", YUTF8OrEmpty(from), YUTF8OrEmpty(username));
    return from ? from : username;
}

void HVChatDialog::sendText(const YString* text)
{
    if (!text || text->length() == 0) return;
    // One time for the whole send, in whole microseconds, so that the stored "ts" and the
    // hash's "%f" text name the same instant.
    double now = static_cast<double>(YCurrentTimeMicrosecondsSinceReferenceDate()) / 1e6;
    YSmartPtr<YArray> chunks = HVChatPackets::textChunks(text);
    YSmartPtr<YMutableArray> content = YMutableArray::array();
    YSmartPtr<YMutableIndexSet> batch = YMutableIndexSet::indexSet();
    for (uint64_t i = 0; i < chunks->count(); ++i) {
        ++tmpuidCounter_;
        YSmartPtr<YMutableDictionary> item =
            HVChatPackets::messageItem(chunks->stringAtIndex(i), tmpuidCounter_, now);
        content->addObject(item);
        mergeInto(batch, addMessage(item, true, tmpuidCounter_, now));
    }
    onRowsInserted.call(this, batch);
    send(HVChatPackets::messagePacket(chatUID_, content));
}

void HVChatDialog::sendTyping()
{
    send(HVChatPackets::presencePacket(chatUID_, "typing", nullptr));
}

void HVChatDialog::markAllRead()
{
    if (unreportedReadUIDs_->count() == 0) return;
    YSmartPtr<YArray> uids = YArray::arrayWithArray(unreportedReadUIDs_);
    unreportedReadUIDs_->removeAllObjects();
    sendRead(uids);
}

void HVChatDialog::requestHistory()
{
    double now = static_cast<double>(YMonotonicMicroseconds()) / 1e6;
    if (lastHistoryRequest_ && now - *lastHistoryRequest_ <= kHistoryRequestInterval) return;
    YSmartPtr<YNumber> from;
    for (uint64_t i = rows_->count(); i-- > 0 && !from;)
        if (YSmartPtr<YDictionary> message = YCast<YDictionary>(rows_->objectAtIndex(i)))
            from = message->numberForKey(YStr("uid"));
    send(HVChatPackets::historyPacket(chatUID_, from));
    lastHistoryRequest_ = now;
}

bool HVChatDialog::hasPendingMessages() const
{
    return pendingMessages_->count() > 0;
}

YSmartPtr<YDictionary> HVChatDialog::pendingMessagesPacket() const
{
    return HVChatPackets::messagePacket(chatUID_, YArray::arrayWithArray(pendingMessages_));
}

int32_t HVChatDialog::send(const YDictionary* packet)
{
    return owner_ ? owner_->send(packet) : -1;
}
