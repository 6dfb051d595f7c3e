#pragma once
// A conversation's rows, newest first: received messages with a uid stand in uid order (smaller
// is older), own messages not yet confirmed stay newer than everything received after them, and
// a separator holding the older neighbour's "ts" stands between two messages of different local
// days. Beside the rows it keeps, for each sender key, the set of its messages' rows (for the
// runs of one sender) and the messages by uid (for the hub's status changes).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YArray;
class YDictionary;
class YIndexSet;
class YMutableArray;
class YMutableDictionary;
class YMutableIndexSet;
class YNumber;
class YString;

class HVChatDialogRows {
public:
    HVChatDialogRows();
    ~HVChatDialogRows();
    HVChatDialogRows(const HVChatDialogRows&) = delete;
    HVChatDialogRows& operator=(const HVChatDialogRows&) = delete;

    uint64_t count() const;
    // The message dictionary or separator date, or null past the end.
    YSmartPtr<YObject> rowAtIndex(uint64_t index) const;
    bool isFirstMessageOfRun(uint64_t row) const;
    // The uid of the oldest message that has one, or null.
    YSmartPtr<YNumber> oldestUID() const;

    // Each answers the row indexes it inserted (none for a message dropped as already held).
    YSmartPtr<YMutableIndexSet> insertNewest(YMutableDictionary* m);
    YSmartPtr<YMutableIndexSet> insertReceived(YMutableDictionary* m);

    // Gives the held messages of these uids the status; answers their rows.
    YSmartPtr<YMutableIndexSet> setStatusForUIDs(const YArray* uids, int32_t status);
    // An own message the hub confirmed takes its uid and status 0 and is found by the uid from
    // now on; answers its row, or UINT64_MAX when it is not among the rows.
    uint64_t confirm(YMutableDictionary* message, YNumber* uid);

    // "from[username]", or the one of the two the message has; null with neither.
    static YSmartPtr<YString> senderKey(const YDictionary* message);
    // Adds the rows just inserted to a batch of earlier insertions, moving its later indexes up.
    static void mergeInto(YMutableIndexSet* batch, const YIndexSet* inserted);

private:
    YSmartPtr<YMutableIndexSet> insertAfterRow(YMutableDictionary* m, uint64_t k);
    void updateSenderRows(const YDictionary* m, uint64_t index, uint64_t count);
    uint64_t indexOfRow(const YObject* row) const;
    static bool isDifferentDay(const YObject* a, const YObject* b);

    YSmartPtr<YMutableArray> rows_;
    YSmartPtr<YMutableDictionary> senderRows_;
    YSmartPtr<YMutableDictionary> messagesByUID_;
};
