#pragma once
// The scanner of the computers around this one (kind 1). Its dictionary selects Bonjour
// browsing, a scan of one interface's network (pings or NetBIOS), of an address range, of an
// address and prefix length, of one address or host name, or the unified type behind the
// sidebar's "Nearby Computers": Bonjour plus, optionally, NetBIOS on every private local
// network. It builds the matching library scanner, keeps the last delivered records and turns
// them into list rows, and is the settings model of its own sheet.
//
// Missing parameters get their defaults at creation and after every change. A parameter of the
// wrong kind (a number where an address text belongs, a text as mask bits) reads as absent: the
// form's check reports it, and no library scanner is built from it.

#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

class YNetScannerSubnet;

class HVNetScannerLocal : public HVNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kSubnetIface = "kNetScannerSubnetIface";
    static constexpr const char* kSubnetIfaceFriendlyName = "kNetScannerSubnetIfaceFriendlyName";
    static constexpr const char* kSubnetIfaceUnavailable = "kNetScannerSubnetIfaceUnavailable";
    static constexpr const char* kSubnetIPStart = "kNetScannerSubnetIPStart";
    static constexpr const char* kSubnetIPEnd = "kNetScannerSubnetIPEnd";
    static constexpr const char* kSubnetIPMask = "kNetScannerSubnetIPMask";
    static constexpr const char* kSubnetMaskBits = "kNetScannerSubnetMaskBits";
    static constexpr const char* kSubnetIP = "kNetScannerSubnetIP";
    static constexpr const char* kSubnetScanRFB = "kNetScannerSubnetScanRFB";
    static constexpr const char* kSubnetRFBPort = "kNetScannerSubnetRFBPort";
    static constexpr const char* kSubnetScanRDP = "kNetScannerSubnetScanRDP";
    static constexpr const char* kSubnetRDPPort = "kNetScannerSubnetRDPPort";
    static constexpr const char* kSubnetScanSSH = "kNetScannerSubnetScanSSH";
    static constexpr const char* kSubnetSSHPort = "kNetScannerSubnetSSHPort";
    static constexpr const char* kUnifiedUseLAN = "kNetScannerUnifiedUseLAN";
    static constexpr const char* kUnifiedUID = "__unifiedScanner__";
    static constexpr const char* kAgentServiceType = "_halvaneagent._tcp";

    // A mutable copy of the dictionary, defaults filled in. The unified type is always
    // "__unifiedScanner__" and takes "kNetScannerUnifiedUseLAN" from the application settings
    // (true when they hold no number); the others take the uid, or a new GUID text without one.
    static YSmartPtr<HVNetScannerLocal> create(const YDictionary* dictionary, HVServerList* owner,
                                               const YString* uid);

    HVNetScannerLocal(const YDictionary* dictionary, HVServerList* owner, const YString* uid);
    void* cast(YClassName name) const override;
    YSmartPtr<YObject> copy() const override;

    void configureScanner() override;
    YSmartPtr<YString> type() const override;
    int32_t kind() const override { return 1; }
    YSmartPtr<YDictionary> scannerDictionary() const override { return dictionary_; }
    bool isAvailable() override;
    YSmartPtr<YString> detailText() const override;
    bool canRefresh() const override;
    YSmartPtr<YString> name() const override;
    YSmartPtr<HVNetScannerForm> emptyListForm(const YString* filter, int64_t shownCount) override;
    bool hasServers() const override { return foundServers_->count() > 0; }
    // One row per connection an entry can be made for (one without connection when there is
    // none); a row keeps the "serverUid" of the last rows' one for the same record and offer.
    YSmartPtr<YArray> servers() override;

    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    // Stops a running scan first (handing on what it held back); 0.
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) override;
    YSmartPtr<YMutableArray> validate() override;

    // The last delivered records, which the owner refills on every delivery.
    YSmartPtr<YMutableArray> foundServers() const { return foundServers_; }
    void clearFoundServers() { foundServers_ = YMutableArray::array(); }
    // The rows the last servers() handed out (null before the first): the entries a UID the
    // user saw names.
    YSmartPtr<YArray> shownEntries() const { return previousEntries_; }

    void fillDefaults();
    // The display name of the active interface with the name, else the name itself.
    YSmartPtr<YString> interfaceDisplayName(const YString* interfaceName) const;
    // Whether the dictionary may have changed: sets or clears the unavailable mark of an
    // interface scanner by whether its interface is active.
    bool updateInterfaceAvailability();
    // The subnet scanner of an interface (its description, else the one named by the
    // dictionary), with the options of the type; null without an active IPv4 interface.
    YSmartPtr<YNetScannerSubnet> createInterfaceScanner(const YString* type, const YDictionary* description);
    YSmartPtr<YNetScanner> createBonjourScanner() const;
    // VNC and RDP probes from the dictionary; SSH and AMT off.
    void configureProbes(YNetScannerSubnet* scanner) const;

    // The number of leading one bits of an IPv4 mask (0 without one).
    static int32_t prefixLength(const YSocketAddress* netmask);

private:
    bool isInterfaceType() const;
    YSmartPtr<YString> stringValue(const char* key) const;
    YSmartPtr<YDictionary> ownerInterface(const YString* interfaceName) const;
    YSmartPtr<YString> shownInterfaceName() const;
    YSmartPtr<YNetScanner> createUnifiedScanner();
    YSmartPtr<YNetScannerSubnet> createTypedScanner(const YString* type);
    void setOrRemove(YObject* value, const char* key);
    void setInterface(YObject* value);
    void addMainKeys(YMutableArray* items) const;
    void addProbeKeys(YMutableArray* items) const;

    YSmartPtr<YMutableDictionary> dictionary_;
    YSmartPtr<YNetScanner> bonjourScanner_;
    YSmartPtr<YMutableArray> foundServers_ = YMutableArray::array();
    YSmartPtr<YArray> previousEntries_;
};
