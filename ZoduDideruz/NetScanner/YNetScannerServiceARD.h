#pragma once
// The Apple Remote Desktop service, known only from announcements: nothing probes it. Its
// version triples and the two objects that came with the announcement are carried along when
// the record is copied.

#include "ZoduDideruz/NetScanner/YNetScannerService.h"

class YNetScannerServiceARD : public YNetScannerService {
    Y_DECLARE_CLASS_NAME()
public:
    YNetScannerServiceARD(int64_t port, bool valid);
    void* cast(YClassName name) const override;

    const uint8_t* firstVersion() const { return firstVersion_; }
    const uint8_t* secondVersion() const { return secondVersion_; }
    void setVersions(const uint8_t first[3], const uint8_t second[3]);
    YSmartPtr<YObject> firstObject() const { return firstObject_; }
    YSmartPtr<YObject> secondObject() const { return secondObject_; }
    void setObjects(YObject* first, YObject* second);

private:
    uint8_t firstVersion_[3] = {};
    uint8_t secondVersion_[3] = {};
    YSmartPtr<YObject> firstObject_;
    YSmartPtr<YObject> secondObject_;
};
