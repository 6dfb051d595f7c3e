#pragma once
// One found computer: its name, its socket addresses (the first is the one probed), the
// services it offers, and the marks the host scanners leave on it (ping answered, NetBIOS
// names, resolution state). Every accessor locks the record's own recursive mutex; services()
// hands out the live array, which scanners change only through the record's operations.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/NetScanner/YNetScannerService.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"
#include "ZoduDideruz/Sockets/YSocketHostResolver.h"

class YNetScannerServer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A numeric IPv4 or IPv6 text gives that one address and no name; any other text is the name.
    static YSmartPtr<YNetScannerServer> serverWithString(const YString* text);
    static YSmartPtr<YNetScannerServer> serverWithAddress(const YSocketAddress* address);
    // A copy of the array of YSocketAddress.
    static YSmartPtr<YNetScannerServer> serverWithAddresses(const YArray* addresses);

    YNetScannerServer() = default;
    void* cast(YClassName name) const override;
    // "YNetScannerServer <name>[a <addresses>]" and " SVC <service>;" for each service.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> name() const;
    void setName(const YString* name);
    // The name, else the text of the first address, else null.
    YSmartPtr<YString> displayName() const;

    YSmartPtr<YArray> addresses() const;
    YSmartPtr<YSocketAddress> firstAddress() const;
    void setAddresses(const YArray* addresses);
    void setAddress(const YSocketAddress* address);

    YSmartPtr<YMutableArray> services() const;
    void addService(YNetScannerService* service);
    void addServices(const YArray* services);
    // Adds the service unless one of the same kind and port is there: that one is replaced when
    // it is an RFB service without a version (major 0) or when preferNew; else it stays (false).
    bool mergeService(YNetScannerService* service, bool preferNew);
    YSmartPtr<YNetScannerService> serviceOfKindAndPort(int32_t kind, int64_t port) const;
    // The service name of the first service that has one.
    YSmartPtr<YString> bonjourServiceName() const;

    bool isAlive() const;
    void setAlive(bool alive);
    int32_t probeCount() const;
    double lastProbeTime() const;
    // One more ping request, sent now.
    void noteProbeSent();
    bool isNamed() const;
    void setNamed(bool named);
    YSmartPtr<YString> netbiosName() const;
    void setNetbiosName(const YString* name);
    YSmartPtr<YData> macAddress() const;
    void setMacAddress(const YData* address);
    YSmartPtr<YString> netbiosMessengerName() const;
    void setNetbiosMessengerName(const YString* name);
    bool answeredPing() const;
    void setAnsweredPing(bool answered);
    // Whether the name may still resolve to an address (true until resolution fails).
    bool isResolving() const;
    void setResolving(bool resolving);
    // The running resolutions of a subnet scan for this record: name to addresses, and address
    // to name.
    YSmartPtr<YSocketAddressResolver> resolver() const;
    void setResolver(YSocketAddressResolver* resolver);
    YSmartPtr<YSocketHostResolver> reverseResolver() const;
    void setReverseResolver(YSocketHostResolver* resolver);

private:
    mutable YMutexInline mutex_;
    YSmartPtr<YString> name_;
    YSmartPtr<YMutableArray> services_ = YMutableArray::array();
    YSmartPtr<YMutableArray> addresses_;
    bool alive_ = false;
    int32_t probeCount_ = 0;
    double lastProbeTime_ = 0;
    bool named_ = false;
    YSmartPtr<YString> netbiosName_;
    YSmartPtr<YData> macAddress_;
    YSmartPtr<YString> netbiosMessengerName_;
    bool answeredPing_ = false;
    bool resolving_ = true;
    YSmartPtr<YSocketAddressResolver> resolver_;
    YSmartPtr<YSocketHostResolver> reverseResolver_;
};
