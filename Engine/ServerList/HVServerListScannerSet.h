#pragma once
// The scanners the server list observes: the sidebar's groups in order ("All Computers" first),
// the Nearby scanner of the computers around, the cloud account's machine list, and the
// addresses learnt for the computers they announced under local names.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVNetScanner;
class HVNetScannerInet;
class YArray;
class YDictionary;
class YString;

class HVServerListScannerSet {
public:
    HVServerListScannerSet();
    ~HVServerListScannerSet();
    // The addresses kept from before (may be null).
    void open(const YDictionary* hostAddresses);

    YMutableArray* groups() const { return groups_; }
    HVNetScanner* nearby() const { return nearby_; }
    // The Nearby scanner before forgets its list.
    void setNearby(HVNetScanner* scanner);
    HVNetScannerInet* cloud() const { return cloud_; }
    void setCloud(HVNetScannerInet* scanner);

    YMutableDictionary* hostAddresses() const { return hostAddresses_; }
    // Keeps the addresses of the host; false when they are those kept already.
    bool learnHostAddresses(const YString* host, const YArray* addresses);

    // The scanners keep a plain pointer to their list: each forgets it.
    void detachAll();

private:
    YSmartPtr<YMutableArray> groups_;
    YSmartPtr<HVNetScanner> nearby_;
    YSmartPtr<HVNetScannerInet> cloud_;
    YSmartPtr<YMutableDictionary> hostAddresses_;
};
