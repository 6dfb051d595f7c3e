#pragma once
// A session's clipboard, taken from it by cast: the user interface hands local clipboards in
// (announced automatically or sent on the user's request) and asks for the remote one, and hears
// through five event lists what the peer wants, sent, announced and delivered.
//
// Events fire on the session thread with the session mutex held, each with the session's
// interface first; handlers added without an executor run later on the main thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVClipboard;

class MHVClipboardOperations : public MObject {
public:
    static const YClassName kClassName; // "MHVClipboardOperations"

    // A new empty clipboard of the session's own kind for the user interface to fill; null when
    // the session exchanges no clipboard.
    virtual YSmartPtr<HVClipboard> newClipboard() = 0;
    // The local clipboard changed: sent when the session synchronises automatically.
    virtual YResult sendClipboardPromises(HVClipboard* clipboard) = 0;
    // The user sends the local clipboard.
    virtual YResult sendClipboardData(HVClipboard* clipboard) = 0;
    // Asks the peer for its clipboard; `wanted` names the wanted types (null: text).
    virtual YResult requestClipboardData(HVClipboard* wanted) = 0;

    // (interface, clipboard naming the wanted types, or null for all): the peer wants ours.
    YCallback<MHVClipboardOperations*, HVClipboard*> onDataRequested;
    // (interface, result code): a clipboard with data went out, or failed to.
    YCallback<MHVClipboardOperations*, int32_t> onDataSent;
    // (interface, clipboard listing types without data): the peer announced its clipboard.
    YCallback<MHVClipboardOperations*, HVClipboard*> onPromisesReceived;
    // (interface): the peer's clipboard data is on its way.
    YCallback<MHVClipboardOperations*> onWaitingForData;
    // (interface, clipboard with data): the peer's clipboard arrived.
    YCallback<MHVClipboardOperations*, HVClipboard*> onDataReceived;

protected:
    MHVClipboardOperations() = default;
    ~MHVClipboardOperations() = default;
};
