#pragma once
// The session a server connection holds for one establish or playback, and what is made from
// it: the connection information record made with it, the optional interfaces looked up when it
// is bound and the VESK file manager of its ready file client. Releasing the session forgets
// the interfaces and cleans up the file manager with it; the information record stays for the
// statistics until the next session replaces it.

#include "Client/Desktop/Sources/Shell/HVServerConnectionFileTransfer.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionInterfaces.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVRemoteConnection;
class HVRemoteConnectionInfo;
class HVRemoteConnectionInitArgs;

class HVServerConnectionSession {
public:
    HVServerConnectionSession();
    ~HVServerConnectionSession();

    // Creates the record's session and its information record; false, with no session held and
    // the earlier record kept, when no protocol takes the entry.
    bool create(HVRemoteConnectionInitArgs* args);
    // A session that cannot start is let go without a cancel.
    void forget();
    // Forgets the interfaces, cleans up the file manager and hands over the session for its
    // owner to cancel; null when none is held.
    YSmartPtr<HVRemoteConnection> release();

    HVRemoteConnection* connection() const { return connection_.get(); }
    HVRemoteConnectionInfo* info() const { return info_.get(); }
    HVServerConnectionInterfaces& interfaces() { return interfaces_; }
    const HVServerConnectionInterfaces& interfaces() const { return interfaces_; }
    HVServerConnectionFileTransfer& fileTransfer() { return fileTransfer_; }
    const HVServerConnectionFileTransfer& fileTransfer() const { return fileTransfer_; }

private:
    YSmartPtr<HVRemoteConnection> connection_;
    YSmartPtr<HVRemoteConnectionInfo> info_;
    HVServerConnectionInterfaces interfaces_;
    HVServerConnectionFileTransfer fileTransfer_;
};
