// The conversation itself: its chatuid, members and unread count as the "set-chats" entry and
// the queries about it give them, and the texts shown for it.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"
#include "Engine/NetScanner/MHVChatDelegate.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatDialog::kClassName = "HVChatDialog";

HVChatDialog::HVChatDialog(MHVChat* owner) : owner_(owner), unreportedReadUIDs_(YMutableArray::array()) {}

HVChatDialog::~HVChatDialog() = default;

void* HVChatDialog::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVChatDialog::description() const
{
    return YString::stringWithFormat(
        "<HVChatDialog: %s, unread %llu\nparticipants %s>", chatUID_ ? YUTF8OrEmpty(chatUID_) : "(null)",
        static_cast<unsigned long long>(unreadCount_), YDescriptionText(participants_.array()).c_str());
}

void HVChatDialog::updateWithDictionary(const YDictionary* entry)
{
    chatUID_ = entry->stringForKey(YStr("chatuid"));
    unreadCount_ = HVChatPackets::countValue(entry->numberForKey(YStr("counter"))) & 0xFFFFFFFFu;
    participants_.takeFrom(entry->arrayForKey(YStr("participants")));
}

void HVChatDialog::detachFromChat()
{
    owner_ = nullptr;
}

YSmartPtr<YArray> HVChatDialog::participants() const
{
    return participants_.array();
}

// With no transport there is nothing to say the peer is away, so the chat counts as connected.
static bool transportConnected(const MHVChat* owner)
{
    YSmartPtr<MHVChatDelegate> delegate = owner ? owner->delegate() : nullptr;
    return !delegate || delegate->isConnected();
}

bool HVChatDialog::isOnline() const
{
    return participants_.isOnline(transportConnected(owner_));
}

YSmartPtr<YString> HVChatDialog::title() const
{
    return participants_.title();
}

YSmartPtr<YString> HVChatDialog::subtitle() const
{
    return participants_.subtitle(transportConnected(owner_));
}

bool HVChatDialog::processQuery(const YDictionary* item)
{
    if (HVChatPackets::isTag(item, "query", "set-user-status")) return processUserStatus(item);
    if (HVChatPackets::isTag(item, "query", "set-unread-counts")) processUnreadCounts(item);
    return false;
}

bool HVChatDialog::processUserStatus(const YDictionary* item)
{
    if (!participants_.updateUserStatus(item)) return false;
    onStatusUpdated.call(this);
    return true;
}

void HVChatDialog::processUnreadCounts(const YDictionary* item)
{
    YSmartPtr<YDictionary> counts = item->dictionaryForKey(YStr("counts"));
    YSmartPtr<YNumber> count = counts && chatUID_ ? counts->numberForKey(chatUID_) : nullptr;
    if (!count) return;
    uint64_t n = HVChatPackets::countValue(count);
    bool lowered = n < unreadCount_;
    unreadCount_ = n;
    if (!active_ || lowered) onUnreadCountUpdated.call(this, n);
}
