#pragma once
// The desktop's transfer supervisor: it hears "HVFTSessionStateNofication" from every engine,
// keeps the transfers window (brought forward when a new copy appears) and reveals a copy's file
// in the desktop's file manager. Registered as the class factory's "HVFileTransferSupervisor".

#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFTWindowController.h"

class YNotification;

class HVCocoaFileTransferSupervisor : public HVFileTransferSupervisor {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create() { return new HVCocoaFileTransferSupervisor; }
    HVCocoaFileTransferSupervisor();
    ~HVCocoaFileTransferSupervisor() override;
    void* cast(YClassName name) const override;

    void initialize() override;
    void reveal(int64_t index) override;
    void stop(int64_t index) override;
    void clear() override;
    void showWindow() override;

    void sessionStateChanged(YNotification* notification);
    // Made by initialize (or when first shown); null before.
    HVFTWindowController* windowController() const { return window_.get(); }
    // For tests whose toolkit goes away before the shared supervisor: it stops hearing the
    // engines and its window goes; initialize starts it again.
    void shutDown();

private:
    YSmartPtr<HVFTWindowController> window_;
    bool initialized_ = false;
};
