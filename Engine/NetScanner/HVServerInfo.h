#pragma once
// The record of one computer found by a scan or listed by the cloud account: its name, the host
// to connect to, the connection offers it makes, its operating system and a few marks.
//
// The code that finds a computer fills the record once; afterwards it is treated as a value, so
// a copy is the same record. The connection offers are HVServerInfoConnection objects, made by
// the settings model that owns that class.

#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include <cstdint>

class HVServerInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // What the index look-ups answer when no offer matches.
    static constexpr int64_t kNotFound = INT64_MAX;

    // Both texts retained; no connections, every mark false, everything else absent.
    static YSmartPtr<HVServerInfo> create(const YString* name, const YString* host);

    HVServerInfo(const YString* name, const YString* host);
    ~HVServerInfo() override;
    void* cast(YClassName name) const override;
    // The record itself, retained.
    YSmartPtr<YObject> copy() const override;
    // Same cloud machine UID, offers, name, host and address (in that order); the operating
    // system and the marks play no part.
    bool isEqual(const YObject* other) const override;
    // "HVServerInfo: " and a line for each of name, host, os and address present, then one line
    // per offer: its type, " on " and its port.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> name() const { return name_; }
    YSmartPtr<YString> host() const { return host_; }
    // The machine UID that a cloud computer's host names (HVCloudDomain); null for other hosts.
    YSmartPtr<YString> cloudMachineUID() const;
    // The offers themselves (never null), kept in the order of sortKey: VNC on 5900 (and HVP
    // and unknown types) first, then other VNC ports, RDP on 3389, other RDP ports, SSH on 22
    // and other SSH ports.
    YSmartPtr<YMutableArray> connections() const { return connections_; }
    // A new array of the VNC, RDP and HVP offers in order: the ones an entry can be made for.
    YSmartPtr<YArray> connectionsForEntries() const;
    // Appends an offer without a version, or a VNC offer with the RFB version, and re-sorts.
    void addConnection(const YString* type, int64_t port);
    void addRFBConnection(int64_t port, int32_t major, int32_t minor);
    // The index of the first offer of equal type and port, or of the type; kNotFound when none.
    int64_t indexOfConnection(const YString* type, int64_t port) const;
    int64_t indexOfConnectionType(const YString* type) const;
    static int64_t sortKey(const HVServerInfoConnection* offer);
    // A cloud computer is available while online; any other once it answered a ping, was named
    // by a service or offers a connection. A name from a service makes either available.
    bool isAvailable() const;

    // The first socket address the scan found; null for cloud machines.
    YSmartPtr<YSocketAddress> address() const { return address_; }
    void setAddress(const YSocketAddress* address) { address_ = const_cast<YSocketAddress*>(address); }

    // The name is the name of one of the computer's advertised services.
    bool nameFromService() const { return nameFromService_; }
    void setNameFromService(bool flag) { nameFromService_ = flag; }
    // Cloud machines only: the groups of the account the machine belongs to.
    YSmartPtr<YArray> groups() const { return groups_; }
    void setGroups(const YArray* groups) { groups_ = const_cast<YArray*>(groups); }
    // Cloud machines only: the machine is online.
    bool online() const { return online_; }
    void setOnline(bool flag) { online_ = flag; }
    // The computer runs the agent that speaks the product's own protocol, and its file transfer.
    bool hvpAvailable() const { return hvpAvailable_; }
    void setHvpAvailable(bool flag) { hvpAvailable_ = flag; }
    bool hvpFileTransfer() const { return hvpFileTransfer_; }
    void setHvpFileTransfer(bool flag) { hvpFileTransfer_ = flag; }
    // The computer answered a ping during the scan.
    bool responded() const { return responded_; }
    void setResponded(bool flag) { responded_ = flag; }

    // The operating-system word ("windows", "macOS", "linux" or what the agent announced), and
    // the system's name, version and edition as the cloud account lists them.
    YSmartPtr<YString> os() const { return os_; }
    void setOs(const YString* text) { os_ = const_cast<YString*>(text); }
    YSmartPtr<YString> osName() const { return osName_; }
    void setOsName(const YString* text) { osName_ = const_cast<YString*>(text); }
    YSmartPtr<YString> osVersion() const { return osVersion_; }
    void setOsVersion(const YString* text) { osVersion_ = const_cast<YString*>(text); }
    YSmartPtr<YString> osEdition() const { return osEdition_; }
    void setOsEdition(const YString* text) { osEdition_ = const_cast<YString*>(text); }

private:
    void appendSorted(HVServerInfoConnection* offer);

    YSmartPtr<YString> name_;
    YSmartPtr<YString> host_;
    YSmartPtr<YMutableArray> connections_;
    bool nameFromService_ = false;
    YSmartPtr<YSocketAddress> address_;
    YSmartPtr<YArray> groups_;
    bool online_ = false;
    bool hvpAvailable_ = false;
    bool hvpFileTransfer_ = false;
    bool responded_ = false;
    YSmartPtr<YString> os_;
    YSmartPtr<YString> osName_;
    YSmartPtr<YString> osVersion_;
    YSmartPtr<YString> osEdition_;
};
