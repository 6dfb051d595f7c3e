#pragma once
// The own messages of a conversation the hub has not yet confirmed, in the order they were sent
// and by the tmpuid each was sent with, and the numbering of those tmpuids (1 for the first).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YArray;
class YMutableArray;
class YMutableDictionary;
class YNumber;

class HVChatDialogOutbox {
public:
    HVChatDialogOutbox();
    ~HVChatDialogOutbox();
    HVChatDialogOutbox(const HVChatDialogOutbox&) = delete;
    HVChatDialogOutbox& operator=(const HVChatDialogOutbox&) = delete;

    uint32_t nextTmpUID();
    void add(YMutableDictionary* message, uint32_t tmpuid);
    // The waiting message sent with this tmpuid (a key of HVChatPackets::numberKey), which is
    // no longer waiting; null when none is.
    YSmartPtr<YMutableDictionary> take(const YNumber* tmpuid);
    bool hasMessages() const;
    // A copy of the waiting messages, oldest first.
    YSmartPtr<YArray> messages() const;

private:
    YSmartPtr<YMutableArray> pendingMessages_;
    YSmartPtr<YMutableDictionary> pendingByTmpUID_;
    uint32_t tmpuidCounter_ = 0;
};
