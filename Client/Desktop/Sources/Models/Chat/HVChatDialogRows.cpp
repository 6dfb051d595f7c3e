// Where a message goes among a dialog's rows; each sender key's index set follows its messages'
// rows.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogRows.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"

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

HVChatDialogRows::HVChatDialogRows()
    : rows_(YMutableArray::array()), senderRows_(YMutableDictionary::dictionary()),
      messagesByUID_(YMutableDictionary::dictionary())
{
}

HVChatDialogRows::~HVChatDialogRows() = default;

uint64_t HVChatDialogRows::count() const
{
    return rows_->count();
}

YSmartPtr<YObject> HVChatDialogRows::rowAtIndex(uint64_t index) const
{
    return index < rows_->count() ? YSmartPtr<YObject>(rows_->objectAtIndex(index)) : nullptr;
}

bool HVChatDialogRows::isFirstMessageOfRun(uint64_t row) const
{
    YSmartPtr<YDictionary> message = YCast<YDictionary>(rowAtIndex(row).get());
    YSmartPtr<YString> key = message ? senderKey(message) : nullptr;
    if (!key) return true;
    YSmartPtr<YMutableIndexSet> rows = senderRows_->objectForKeyAs<YMutableIndexSet>(key);
    return !rows || !rows->containsIndex(row + 1);
}

YSmartPtr<YNumber> HVChatDialogRows::oldestUID() const
{
    for (uint64_t i = rows_->count(); i-- > 0;)
        if (YSmartPtr<YDictionary> message = YCast<YDictionary>(rows_->objectAtIndex(i)))
            if (YSmartPtr<YNumber> uid = message->numberForKey(YStr("uid"))) return uid;
    return nullptr;
}

YSmartPtr<YString> HVChatDialogRows::senderKey(const YDictionary* message)
{
    YSmartPtr<YString> from = message->stringForKey(YStr("from"));
    YSmartPtr<YString> username = message->stringForKey(YStr("username"));
    if (from && username)
        return YString::stringWithFormat("%s[%s]", YUTF8OrEmpty(from), YUTF8OrEmpty(username));
    return from ? from : username;
}

bool HVChatDialogRows::isDifferentDay(const YObject* a, const YObject* b)
{
    YSmartPtr<YDate> da = timeStamp(a);
    YSmartPtr<YDate> db = timeStamp(b);
    return da && db && !sameLocalDay(da->timeIntervalSince1970(), db->timeIntervalSince1970());
}

void HVChatDialogRows::mergeInto(YMutableIndexSet* batch, const YIndexSet* inserted)
{
    if (!inserted || inserted->count() == 0) return;
    batch->shiftIndexesStartingAtIndex(inserted->firstIndex(), static_cast<int64_t>(inserted->count()));
    batch->addIndexes(inserted);
}

uint64_t HVChatDialogRows::indexOfRow(const YObject* row) const
{
    for (uint64_t i = 0; i < rows_->count(); ++i)
        if (rows_->objectAtIndex(i) == row) return i;
    return UINT64_MAX;
}

YSmartPtr<YMutableIndexSet> HVChatDialogRows::insertReceived(YMutableDictionary* m)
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

YSmartPtr<YMutableIndexSet> HVChatDialogRows::setStatusForUIDs(const YArray* uids, int32_t status)
{
    YSmartPtr<YMutableIndexSet> changed = YMutableIndexSet::indexSet();
    for (uint64_t i = 0; i < uids->count(); ++i) {
        YSmartPtr<YNumber> uid = HVChatPackets::numberKey(uids->numberAtIndex(i));
        YSmartPtr<YMutableDictionary> message =
            uid ? messagesByUID_->objectForKeyAs<YMutableDictionary>(uid) : nullptr;
        if (!message) continue;
        message->setObjectForKey(YNumber::numberWithInt(status), YStr("status"));
        uint64_t row = indexOfRow(message);
        if (row != UINT64_MAX) changed->addIndex(row);
    }
    return changed;
}

uint64_t HVChatDialogRows::confirm(YMutableDictionary* message, YNumber* uid)
{
    message->setObjectForKey(uid, YStr("uid"));
    message->setObjectForKey(YNumber::numberWithInt(0), YStr("status"));
    messagesByUID_->setObjectForKey(message, uid);
    return indexOfRow(message);
}

YSmartPtr<YMutableIndexSet> HVChatDialogRows::insertNewest(YMutableDictionary* m)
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

YSmartPtr<YMutableIndexSet> HVChatDialogRows::insertAfterRow(YMutableDictionary* m, uint64_t k)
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
void HVChatDialogRows::updateSenderRows(const YDictionary* m, uint64_t index, uint64_t count)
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
