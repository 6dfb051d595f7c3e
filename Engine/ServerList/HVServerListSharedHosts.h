#pragma once
// The SSH hosts and RD gateways the server list's entries share, in load order, the folder of
// the SSH keys older versions kept as files, and whether the hosts read their keychain items
// before the keychain had its store's answer.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

class HVGatewaySettings;
class YFileStorage;

class HVServerListSharedHosts {
public:
    HVServerListSharedHosts();
    ~HVServerListSharedHosts();
    // The SSH keys' folder may be null: no key file is then read or removed.
    void open(const YString* sshKeysFolder);

    YMutableArray* sshServers() const { return sshServers_; }
    YMutableArray* rdGateways() const { return rdGateways_; }
    YFileStorage* sshKeyStorage() const { return sshKeyStorage_; }
    void removeAll();
    // The host takes the place of the one with its UID, else joins the end.
    static void replaceOrAppend(YMutableArray* hosts, HVGatewaySettings* host);

    void setUnanswered(bool unanswered) { unanswered_ = unanswered; }
    // True once after hosts were loaded before the keychain's answer.
    bool takeUnanswered();
    // Every host and gateway reads its keychain items again.
    void loadCredentials();

private:
    YSmartPtr<YMutableArray> sshServers_;
    YSmartPtr<YMutableArray> rdGateways_;
    YSmartPtr<YFileStorage> sshKeyStorage_;
    bool unanswered_ = false;
};
