#pragma once
// The file manager of a server connection's VESK session: made through the class factory once
// the session's file client is ready, cleaned up when it is replaced or the session dropped.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVRemoteConnection;
class HVServerConnection;

class HVServerConnectionFileTransfer {
public:
    // Nothing without a VESK session or with no file manager registered.
    void make(HVServerConnection* connection, HVRemoteConnection* session);
    void release();
    YObject* controller() const { return controller_.get(); }
    // The file manager's window; null until there is a file manager.
    YObject* window() const;

private:
    YSmartPtr<YObject> controller_;
};
