/*
 * Holds one connection at a time and offers two ways to give it up, one of which also clears what
 * was looked up from it.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionSession.h"

#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"

HVServerConnectionSession::HVServerConnectionSession() = default;

HVServerConnectionSession::~HVServerConnectionSession() = default;

bool HVServerConnectionSession::create(HVRemoteConnectionInitArgs* args)
{
    connection_ = HVRemoteConnection::create(args);
    // Leaving before info_ is assigned keeps the earlier record, while connection_ is already
    // null.
    if (!connection_) return false;
    info_ = YMake<HVRemoteConnectionInfo>(connection_.get());
    return true;
}

void HVServerConnectionSession::forget()
{
    connection_ = nullptr;
}

YSmartPtr<HVRemoteConnection> HVServerConnectionSession::release()
{
    // This second reference keeps the session alive once connection_ is cleared.
    YSmartPtr<HVRemoteConnection> session = connection_;
    connection_ = nullptr;
    interfaces_.release();
    fileTransfer_.release();
    return session;
}
