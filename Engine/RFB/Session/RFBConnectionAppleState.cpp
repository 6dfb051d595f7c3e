/*
 * Holds per-connection Apple state behind smart pointers; a reset renews the connection-bound
 * parts and leaves the session choice and displays as they were.
 */
#include "Engine/RFB/Session/RFBConnectionAppleState.h"

#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/Session/HVAppleDrag.h"

RFBConnectionAppleState::RFBConnectionAppleState() : drag_(YMake<HVAppleDrag>()) {}

RFBConnectionAppleState::~RFBConnectionAppleState() = default;

void RFBConnectionAppleState::setDisplays(YSmartPtr<YArray> list, uint32_t displayId)
{
    displayList_ = std::move(list);
    displayId_ = displayId;
}

void RFBConnectionAppleState::setFileTransfer(YSmartPtr<RFBAppleFileTransferManager> manager)
{
    fileTransfer_ = std::move(manager);
}

void RFBConnectionAppleState::resetForConnect()
{
    screenLock_.forgetState();
    drag_ = YMake<HVAppleDrag>();
    // Cancelled before the release, since another holder could keep the manager alive; a second
    // reset finds null and skips this.
    if (fileTransfer_) fileTransfer_->cancelAll();
    fileTransfer_ = nullptr;
}
