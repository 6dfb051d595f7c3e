// Where a message goes among a dialog's rows. Received messages with a uid stand in uid order
// (smaller is older); own messages not yet confirmed stay newer than everything received after
// them; a separator holding the older neighbour's "ts" stands between two messages of different
// local days; each sender key's index set follows its messages' rows.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>
#include <ctime>

namespace {

// Numbers by value: as doubles when either is floating point.
int32_t compareNumbers(const YNumber* a, const YNumber* b)
{
    return a->compare(b);
}

bool sameLocalDay(double a1970, double b1970)
{
    time_t a = static_cast<time_t>(std::floor(a1970));
    time_t b = static_cast<time_t>(std::floor(b1970));
    struct tm ta {};
    struct tm tb {};
    if (!localtime_r(&a, &ta) || !localtime_r(&b, &tb)) return true;
    return ta.tm_year == tb.tm_year && ta.tm_mon == tb.tm_mon && ta.tm_mday == tb.tm_mday;
}

YSmartPtr<YDate> timeStamp(const YObject* row)
{
    YSmartPtr<YDictionary> message = YCast<YDictionary>(row);
    return message ? message->dateForKey(YStr("ts")) : nullptr;
}

} // namespace

bool HVChatDialog::isDifferentDay(const YObject* a, const YObject* b)
{
    YSmartPtr<YDate> da = timeStamp(a);
    YSmartPtr<YDate> db = timeStamp(b);
    return da && db && !sameLocalDay(da->timeIntervalSince1970(), db->timeIntervalSince1970());
}

void HVChatDialog::mergeInto(YMutableIndexSet* batch, const YIndexSet* inserted)
{
    if (!inserted || inserted->count() == 0) return;
    batch->shiftIndexesStartingAtIndex(inserted->firstIndex(), static_cast<int64_t>(inserted->count()));
    batch->addIndexes(inserted);
}

uint64_t HVChatDialog::indexOfRow(const YObject* row) const
{
    for (uint64_t i = 0; i < rows_->count(); ++i)
        if (rows_->objectAtIndex(i) == row) return i;
    return UINT64_MAX;
}

YSmartPtr<YMutableIndexSet> HVChatDialog::addMessage(const YDictionary* message, bool own, uint32_t tmpuid, double now)
{
    YSmartPtr<YMutableDictionary> m = YMutableDictionary::dictionaryWithDictionary(message);
    if (!own) return addReceivedMessage(m);
    YSmartPtr<YString> self = owner_ ? owner_->selfUID() : nullptr;
    m->setOptionalObjectForKey(self, YStr("from"));
    m->setObjectForKey(YNumber::numberWithInt(3), YStr("status"));
    m->setObjectForKey(YDate::dateWithTimeIntervalSinceReferenceDate(now), YStr("ts"));
    pendingMessages_->addObject(m);
    pendingByTmpUID_->setObjectForKey(m, HVChatPackets::numberKey(YNumber::numberWithUnsignedInt(tmpuid)));
    return insertNewest(m);
}

YSmartPtr<YMutableIndexSet> HVChatDialog::addReceivedMessage(YMutableDictionary* m)
{
    YSmartPtr<YNumber> uid = m->numberForKey(YStr("uid"));
    YSmartPtr<YString> hash = m->stringForKey(YStr("hash"));
    YSmartPtr<YMutableIndexSet> inserted;
    if (rows_->count() == 0) {
        inserted = insertNewest(m);
    } else if (!uid) {
        return YMutableIndexSet::indexSet();
    } else {
        for (uint64_t i = rows_->count(); i-- > 0 && !inserted;) {
            YSmartPtr<YDictionary> row = YCast<YDictionary>(rows_->objectAtIndex(i));
            if (!row) continue;
            if (hash && hash->length() > 0 && hash->isEqualToString(row->stringForKey(YStr("hash"))))
                return YMutableIndexSet::indexSet();
            YSmartPtr<YNumber> rowUID = row->numberForKey(YStr("uid"));
            if (rowUID && compareNumbers(uid, rowUID) == 0) return YMutableIndexSet::indexSet();
            if (!rowUID || compareNumbers(uid, rowUID) < 0) inserted = insertAfterRow(m, i);
        }
        if (!inserted) inserted = insertNewest(m);
    }
    if (uid) messagesByUID_->setObjectForKey(m, HVChatPackets::numberKey(uid));
    return inserted;
}

YSmartPtr<YMutableIndexSet> HVChatDialog::insertNewest(YMutableDictionary* m)
{
    YSmartPtr<YMutableIndexSet> inserted = YMutableIndexSet::indexSet();
    if (rows_->count() > 0 && isDifferentDay(rows_->objectAtIndex(0), m)) {
        rows_->insertObjectAtIndex(timeStamp(rows_->objectAtIndex(0)), 0);
        inserted->addIndex(1);
    }
    rows_->insertObjectAtIndex(m, 0);
    inserted->addIndex(0);
    updateSenderRows(m, 0, inserted->count());
    return inserted;
}

YSmartPtr<YMutableIndexSet> HVChatDialog::insertAfterRow(YMutableDictionary* m, uint64_t k)
{
    YSmartPtr<YMutableIndexSet> inserted = YMutableIndexSet::indexSet();
    uint64_t n = k + 1;
    if (n < rows_->count() && isDifferentDay(rows_->objectAtIndex(n), m)) {
        rows_->insertObjectAtIndex(timeStamp(rows_->objectAtIndex(n)), n);
        inserted->addIndex(k + 2);
    }
    rows_->insertObjectAtIndex(m, std::min<uint64_t>(n, rows_->count()));
    inserted->addIndex(n);
    uint64_t messageIndex = n;
    if (isDifferentDay(rows_->objectAtIndex(k), m)) {
        rows_->insertObjectAtIndex(timeStamp(m), n);
        inserted->shiftIndexesStartingAtIndex(n, 1);
        inserted->addIndex(n);
        messageIndex = n + 1;
    }
    // The sets move over every row inserted at n, then the message joins its sender's set.
    updateSenderRows(nullptr, n, inserted->count());
    updateSenderRows(m, messageIndex, 0);
    return inserted;
}

// Moves every sender's indexes at or after `index` up by `count`, then enters `index` in the
// set of the message's sender (none for a null message or one without a sender key). The
// sets move also for a message without a sender key, so the other senders' sets keep
// following their rows.
void HVChatDialog::updateSenderRows(const YDictionary* m, uint64_t index, uint64_t count)
{
    if (count > 0) {
        YSmartPtr<YArray> keys = senderRows_->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i)
            senderRows_->objectForKeyAs<YMutableIndexSet>(keys->objectAtIndex(i))
                ->shiftIndexesStartingAtIndex(index, static_cast<int64_t>(count));
    }
    YSmartPtr<YString> key = m ? senderKey(m) : nullptr;
    if (!key) return;
    YSmartPtr<YMutableIndexSet> set = senderRows_->objectForKeyAs<YMutableIndexSet>(key);
    if (!set) {
        set = YMutableIndexSet::indexSet();
        senderRows_->setObjectForKey(set, key);
    }
    set->addIndex(index);
}
