#pragma once
// The scanner that browses the local network's announced services (DNS service discovery) for a
// list of service types and reports one found server per host name, with one service for each
// announced service. Its list stays live while browsing runs, so rescan does nothing; only
// onUpdated fires, with the complete list, whenever it is rebuilt. Platform back ends register
// as implementations of "YNetScannerBonjour".

#include "RizuDuvadudova/YDictionary.h"
#include "ZoduDideruz/NetScanner/YNetScanner.h"

class YNetScannerBonjour : public YNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    // The first registered implementation that is available here, else a new instance of the
    // first one; null when none is registered.
    static YSmartPtr<YNetScannerBonjour> create();

    void* cast(YClassName name) const override;
    void rescan() override {}

    // Stops browsing and keeps the types (YString) for the next start: 0, or -1 for an empty
    // (or null) array, which is refused. Browsing does not start again by itself.
    virtual YResult setServiceTypes(const YArray* types);
    // Initially "_rfb._tcp" and "_ssh._tcp".
    YSmartPtr<YArray> serviceTypes() const { return serviceTypes_; }

    // The service kind an announced type stands for (one trailing "." does not count), or -1
    // for a type that makes no service.
    static int32_t serviceKindForType(const YString* type);
    // The key/value strings of a TXT record; null for a record of 0 or 1 bytes. Entries that
    // are not UTF-8, hold no "=" or more than one, or whose key holds a NUL are passed over; a
    // later equal key wins; an entry whose length runs past the end ends the walk.
    static YSmartPtr<YDictionary> parseTXTRecord(const void* bytes, uint64_t length);

protected:
    YNetScannerBonjour();

private:
    YSmartPtr<YArray> serviceTypes_;
};
