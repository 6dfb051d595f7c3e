#pragma once
// What the VNC session keeps of an Apple server's features: the session the user chose (or
// -1 before a choice), the displays the server last described and its current one, the screen
// lock, the drag and drop of the connection and its file copy (null when none was negotiated).
// A new connection starts with a new drag, no file copy and the lock state unknown. The session
// reads and writes the messages; its mutex guards this.

#include "Engine/RFB/Session/RFBConnectionScreenLock.h"
#include "RizuDuvadudova/YArray.h"

#include <cstdint>

class HVAppleDrag;
class RFBAppleFileTransferManager;

class RFBConnectionAppleState {
public:
    RFBConnectionAppleState();
    ~RFBConnectionAppleState();
    RFBConnectionAppleState(const RFBConnectionAppleState&) = delete;
    RFBConnectionAppleState& operator=(const RFBConnectionAppleState&) = delete;

    int32_t sessionChoice() const { return sessionChoice_; }
    void setSessionChoice(int32_t choice) { sessionChoice_ = choice; }

    YArray* displayList() const { return displayList_.get(); }
    void setDisplays(YSmartPtr<YArray> list, uint32_t displayId);

    RFBConnectionScreenLock& screenLock() { return screenLock_; }
    const RFBConnectionScreenLock& screenLock() const { return screenLock_; }

    const YSmartPtr<HVAppleDrag>& drag() const { return drag_; }
    const YSmartPtr<RFBAppleFileTransferManager>& fileTransfer() const { return fileTransfer_; }
    void setFileTransfer(YSmartPtr<RFBAppleFileTransferManager> manager);

    // A new connection: the lock state is unknown, the drag new, and the file copy of the old
    // one is cancelled and gone.
    void resetForConnect();

private:
    int32_t sessionChoice_ = -1;
    YSmartPtr<YArray> displayList_;
    uint32_t displayId_ = 0xFFFFFFFF;
    RFBConnectionScreenLock screenLock_;
    YSmartPtr<HVAppleDrag> drag_;
    YSmartPtr<RFBAppleFileTransferManager> fileTransfer_;
};
