// What a dialog does with the packets and query items the chat hands it: received messages and
// their acknowledgements, the hub's confirmations and status changes, typing, user status and
// unread counts.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTimer.h"

namespace {

bool isTag(const YDictionary* dictionary, const char* key, const char* value)
{
    YSmartPtr<YString> text = dictionary->stringForKey(YStr(key));
    return text && text->isEqualToString(YStr(value));
}

} // namespace

bool HVChatDialog::processPacket(const YDictionary* packet)
{
    YSmartPtr<YArray> content = packet->arrayForKey(YStr("content"));
    if (isTag(packet, "tag", "message")) return content ? processMessages(content) : false;
    if (isTag(packet, "tag", "presence") && content) processPresence(content);
    return false;
}

bool HVChatDialog::processMessages(const YArray* items)
{
    YSmartPtr<YMutableIndexSet> batch = YMutableIndexSet::indexSet();
    YSmartPtr<YMutableArray> delivered = YMutableArray::array();
    YSmartPtr<YMutableArray> read = YMutableArray::array();
    YSmartPtr<YString> self = owner_ ? owner_->selfUID() : nullptr;
    for (uint64_t i = 0; i < items->count(); ++i) {
        YSmartPtr<YDictionary> item = items->dictionaryAtIndex(i);
        if (!item) continue;
        YSmartPtr<YMutableIndexSet> inserted = addMessage(item, false, 0, 0);
        if (inserted->count() == 0) continue;
        mergeInto(batch, inserted);
        YSmartPtr<YString> from = item->stringForKey(YStr("from"));
        if (from && self && from->isEqualToString(self)) continue;
        YSmartPtr<YNumber> uid = item->numberForKey(YStr("uid"));
        if (!uid) continue;
        YSmartPtr<YNumber> status = item->numberForKey(YStr("status"));
        if (!status || status->longLongValue() == 0) delivered->addObject(uid);
        if (!status || status->longLongValue() == 0 || status->longLongValue() == 1) read->addObject(uid);
    }
    if (batch->count() > 0) onRowsInserted.call(this, batch);
    stopTyping();
    if (active_) {
        sendRead(read);
    } else {
        sendDelivered(delivered);
        unreportedReadUIDs_->addObjectsFromArray(read);
    }
    lastHistoryRequest_.reset();
    return batch->count() > 0;
}

void HVChatDialog::sendDelivered(const YArray* uids)
{
    if (uids->count() == 0) return;
    send(HVChatPackets::presencePacket(chatUID_, "delivered", uids));
    setStatusForUIDs(uids, 1);
}

void HVChatDialog::sendRead(const YArray* uids)
{
    if (uids->count() == 0) return;
    send(HVChatPackets::presencePacket(chatUID_, "read", uids));
    setStatusForUIDs(uids, 2);
}

void HVChatDialog::setStatusForUIDs(const YArray* uids, int32_t status)
{
    YSmartPtr<YMutableIndexSet> changed = YMutableIndexSet::indexSet();
    for (uint64_t i = 0; i < uids->count(); ++i) {
        YSmartPtr<YNumber> uid = HVChatPackets::numberKey(uids->numberAtIndex(i));
        YSmartPtr<YMutableDictionary> message = uid ? messagesByUID_->objectForKeyAs<YMutableDictionary>(uid) : nullptr;
        if (!message) continue;
        message->setObjectForKey(YNumber::numberWithInt(status), YStr("status"));
        uint64_t row = indexOfRow(message);
        if (row != UINT64_MAX) changed->addIndex(row);
    }
    if (changed->count() > 0) onRowsUpdated.call(this, changed, YDictionary::dictionary());
}

void HVChatDialog::processPresence(const YArray* items)
{
    for (uint64_t i = 0; i < items->count(); ++i) {
        YSmartPtr<YDictionary> item = items->dictionaryAtIndex(i);
        if (!item) continue;
        if (isTag(item, "type", "typing")) {
            startTyping();
        } else if (isTag(item, "type", "sent")) {
            confirmSent(item);
        } else if (isTag(item, "type", "delivered") || isTag(item, "type", "read")) {
            YSmartPtr<YArray> uids = item->arrayForKey(YStr("uids"));
            if (uids) setStatusForUIDs(uids, isTag(item, "type", "read") ? 2 : 1);
        }
    }
}

void HVChatDialog::confirmSent(const YDictionary* item)
{
    YSmartPtr<YArray> uids = item->arrayForKey(YStr("uids"));
    YSmartPtr<YArray> tmpuids = item->arrayForKey(YStr("tmpuids"));
    if (!uids || !tmpuids || uids->count() != tmpuids->count()) return;
    YSmartPtr<YMutableIndexSet> changed = YMutableIndexSet::indexSet();
    YSmartPtr<YMutableDictionary> mapping = YMutableDictionary::dictionary();
    for (uint64_t i = 0; i < uids->count(); ++i) {
        YSmartPtr<YNumber> uid = HVChatPackets::numberKey(uids->numberAtIndex(i));
        YSmartPtr<YNumber> tmpuid = HVChatPackets::numberKey(tmpuids->numberAtIndex(i));
        if (!uid || !tmpuid) continue;
        mapping->setObjectForKey(uid, tmpuid);
        YSmartPtr<YMutableDictionary> message = pendingByTmpUID_->objectForKeyAs<YMutableDictionary>(tmpuid);
        if (!message) continue;
        message->setObjectForKey(uid, YStr("uid"));
        message->setObjectForKey(YNumber::numberWithInt(0), YStr("status"));
        messagesByUID_->setObjectForKey(message, uid);
        pendingByTmpUID_->removeObjectForKey(tmpuid);
        for (uint64_t p = 0; p < pendingMessages_->count(); ++p)
            if (pendingMessages_->objectAtIndex(p) == message.get()) {
                pendingMessages_->removeObjectAtIndex(p);
                break;
            }
        uint64_t row = indexOfRow(message);
        if (row != UINT64_MAX) changed->addIndex(row);
    }
    if (changed->count() > 0) onRowsUpdated.call(this, changed, mapping);
}

void HVChatDialog::startTyping()
{
    if (typingTimer_) typingTimer_->invalidate();
    typingTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVChatDialog::typingTimerFired), false,
                                          nullptr, kTypingInterval);
    onTypingUpdated.call(this, true);
}

void HVChatDialog::typingTimerFired(YTimer* timer)
{
    if (timer == typingTimer_.get()) stopTyping();
}

void HVChatDialog::stopTyping()
{
    if (typingTimer_) typingTimer_->invalidate();
    typingTimer_ = nullptr;
    onTypingUpdated.call(this, false);
}

bool HVChatDialog::processQuery(const YDictionary* item)
{
    if (isTag(item, "query", "set-user-status")) return processUserStatus(item);
    if (isTag(item, "query", "set-unread-counts")) processUnreadCounts(item);
    return false;
}

bool HVChatDialog::processUserStatus(const YDictionary* item)
{
    if (participants_->count() != 1) return false;
    YSmartPtr<YMutableDictionary> participant = participants_->mutableDictionaryAtIndex(0);
    YSmartPtr<YString> uid = participant ? participant->stringForKey(YStr("uid")) : nullptr;
    YSmartPtr<YString> wanted = item->stringForKey(YStr("uid"));
    if (!uid || !wanted || !uid->isEqualToString(wanted)) return false;
    if (isTag(item, "status", "online"))
        participant->removeObjectForKey(YStr("lastseen"));
    else
        participant->setOptionalObjectForKey(item->objectForKey(YStr("lastseen")), YStr("lastseen"));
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
