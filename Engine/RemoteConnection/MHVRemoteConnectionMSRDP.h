#pragma once
// A session run by a remote-desktop program of its own, which shows its own dialogs: the user
// interface hides the connection dialog while one of them is up, and ends such a session by
// dropping it, since it has no viewer of ours to close.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class HVRemoteConnection;

class MHVRemoteConnectionMSRDP : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionMSRDP"

    // (session, true when the program's own dialog came up, false when it went).
    YCallback<HVRemoteConnection*, bool> onDialogVisibilityChanged;

protected:
    MHVRemoteConnectionMSRDP() = default;
    ~MHVRemoteConnectionMSRDP() = default;
};
