#pragma once
// The file channel of an HVP session that only transfers files: the file client a class factory
// makes (the program's shared one; none when nothing there transfers files), held as the object
// that owns it and as its file-client interface. The session binds the client's events and
// starts it; its mutex guards this.

#include "RizuDuvadudova/YObject.h"

class HVPClientModule;
class MHVPFileClient;
class YClassFactory;

class HVRemoteConnectionHVPFileChannel {
public:
    HVRemoteConnectionHVPFileChannel();
    ~HVRemoteConnectionHVPFileChannel();

    // A new file client as its channel module, or null (and none kept) when none can be made.
    HVPClientModule* makeClient(const YClassFactory* factory);
    void stop();
    MHVPFileClient* client() const { return client_; }
    YSmartPtr<YObject> object() const { return object_; }
    // A transfer is under way.
    bool isBusy() const;

private:
    YSmartPtr<YObject> object_;
    MHVPFileClient* client_ = nullptr; // the interface of object_
};
