// The messages of a conversation: own texts sent and kept until the hub confirms them, received
// messages placed among the rows with the acknowledgements owed for them, the hub's status
// changes, the other side's typing, and the requests for older pages.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"

uint64_t HVChatDialog::rowCount() const
{
    return rows_.count();
}

YSmartPtr<YObject> HVChatDialog::rowAtIndex(uint64_t index) const
{
    return rows_.rowAtIndex(index);
}

bool HVChatDialog::isFirstMessageOfRun(uint64_t row) const
{
    return rows_.isFirstMessageOfRun(row);
}

YSmartPtr<YString> HVChatDialog::senderKey(const YDictionary* message)
{
    return HVChatDialogRows::senderKey(message);
}

bool HVChatDialog::isTyping() const
{
    return typing_.isOn();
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
        uint32_t tmpuid = outbox_.nextTmpUID();
        YSmartPtr<YMutableDictionary> item =
            HVChatPackets::messageItem(chunks->stringAtIndex(i), tmpuid, now);
        content->addObject(item);
        HVChatDialogRows::mergeInto(batch, addOwnMessage(item, tmpuid, now));
    }
    onRowsInserted.call(this, batch);
    send(HVChatPackets::messagePacket(chatUID_, content));
}

YSmartPtr<YMutableIndexSet> HVChatDialog::addOwnMessage(const YDictionary* item, uint32_t tmpuid, double now)
{
    YSmartPtr<YMutableDictionary> m = YMutableDictionary::dictionaryWithDictionary(item);
    YSmartPtr<YString> self = owner_ ? owner_->selfUID() : nullptr;
    m->setOptionalObjectForKey(self, YStr("from"));
    m->setObjectForKey(YNumber::numberWithInt(3), YStr("status"));
    m->setObjectForKey(YDate::dateWithTimeIntervalSinceReferenceDate(now), YStr("ts"));
    outbox_.add(m, tmpuid);
    return rows_.insertNewest(m);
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
    send(HVChatPackets::historyPacket(chatUID_, rows_.oldestUID()));
    lastHistoryRequest_ = now;
}

bool HVChatDialog::hasPendingMessages() const
{
    return outbox_.hasMessages();
}

YSmartPtr<YDictionary> HVChatDialog::pendingMessagesPacket() const
{
    return HVChatPackets::messagePacket(chatUID_, outbox_.messages());
}

int32_t HVChatDialog::send(const YDictionary* packet)
{
    return owner_ ? owner_->send(packet) : -1;
}

bool HVChatDialog::processPacket(const YDictionary* packet)
{
    YSmartPtr<YArray> content = packet->arrayForKey(YStr("content"));
    if (HVChatPackets::isTag(packet, "tag", "message")) return content ? processMessages(content) : false;
    if (HVChatPackets::isTag(packet, "tag", "presence") && content) processPresence(content);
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
        YSmartPtr<YMutableIndexSet> inserted =
            rows_.insertReceived(YMutableDictionary::dictionaryWithDictionary(item));
        if (inserted->count() == 0) continue;
        HVChatDialogRows::mergeInto(batch, inserted);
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
    YSmartPtr<YMutableIndexSet> changed = rows_.setStatusForUIDs(uids, status);
    if (changed->count() > 0) onRowsUpdated.call(this, changed, YDictionary::dictionary());
}

void HVChatDialog::processPresence(const YArray* items)
{
    for (uint64_t i = 0; i < items->count(); ++i) {
        YSmartPtr<YDictionary> item = items->dictionaryAtIndex(i);
        if (!item) continue;
        if (HVChatPackets::isTag(item, "type", "typing")) {
            startTyping();
        } else if (HVChatPackets::isTag(item, "type", "sent")) {
            confirmSent(item);
        } else if (HVChatPackets::isTag(item, "type", "delivered") ||
                   HVChatPackets::isTag(item, "type", "read")) {
            YSmartPtr<YArray> uids = item->arrayForKey(YStr("uids"));
            if (uids) setStatusForUIDs(uids, HVChatPackets::isTag(item, "type", "read") ? 2 : 1);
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
        YSmartPtr<YMutableDictionary> message = outbox_.take(tmpuid);
        if (!message) continue;
        uint64_t row = rows_.confirm(message, uid);
        if (row != UINT64_MAX) changed->addIndex(row);
    }
    if (changed->count() > 0) onRowsUpdated.call(this, changed, mapping);
}

void HVChatDialog::startTyping()
{
    typing_.start(YMakeSelectorMethod(this, &HVChatDialog::typingTimerFired), kTypingInterval);
    onTypingUpdated.call(this, true);
}

void HVChatDialog::typingTimerFired(YTimer* timer)
{
    if (typing_.isCurrent(timer)) stopTyping();
}

void HVChatDialog::stopTyping()
{
    typing_.stop();
    onTypingUpdated.call(this, false);
}
