#pragma once
// The candidate lists a hub connection's two sides exchange: the connecting side's (the
// client's) and the answering side's (the server's), each with the NAT case its probe found, and
// on the connecting side its own UDP candidates as endpoints, which decide whether a
// peer-to-peer attempt has a chance.

#include "Engine/Hub/HVHyperUDP.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVHyperCandidateLists {
public:
    void setClient(YArray* list, int32_t nat);
    YArray* client() const { return client_.get(); }
    int32_t clientNAT() const { return clientNAT_; }
    void setServer(YArray* list, int32_t nat);
    YArray* server() const { return server_.get(); }
    int32_t serverNAT() const { return serverNAT_; }

    void setOwnUDP(YMutableArray* endpoints) { ownUDP_ = endpoints; }
    bool hasOwnUDP() const { return ownUDP_ && ownUDP_->count() > 0; }

private:
    int32_t clientNAT_ = HVHyperUDP::kNoResult;
    YSmartPtr<YArray> client_;
    int32_t serverNAT_ = HVHyperUDP::kNoResult;
    YSmartPtr<YArray> server_;
    YSmartPtr<YMutableArray> ownUDP_;
};
