#include "Engine/HVP/Client/HVPClientImplServer.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

bool HVPClientImplServer::selectsSessions() const
{
    bool listed = false;
    bool selectable = false;
    for (int64_t type : info_.messageTypes) {
        listed = listed || type == kHVPCSessionListRequest;
        selectable = selectable || type == kHVPCSessionSelect;
    }
    return listed && selectable;
}

YSmartPtr<YArray> HVPClientImplServer::sessions() const
{
    return sessionList_.sessionList ? sessionList_.sessionList->arrayForKey(YStr("sessions").get()) : nullptr;
}

YSmartPtr<YString> HVPClientImplServer::firstSessionID(YArray* sessions)
{
    YDictionary* session = YCastPtr<YDictionary>(sessions->objectAtIndex(0));
    return session ? session->stringForKey(YStr("sessionID").get()) : nullptr;
}
