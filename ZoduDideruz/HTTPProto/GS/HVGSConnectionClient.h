#pragma once
// Who the cloud session speaks for: the product and its version, the kind of client, the extra
// register entries the product adds, and the computer's identifier and name as the service last
// gave them; from these the "User-Agent" text of every request.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVGSConnectionClient {
public:
    HVGSConnectionClient();

    void setProduct(const YString* productID, const YString* userAgentName, const YString* productVersion,
                    int32_t clientKind, const YDictionary* extraEntries);
    // The register reply's identifier and name of this computer; a new identifier makes a new
    // user agent.
    void setMachine(YString* machineUID, YString* machineName);

    YSmartPtr<YString> productID() const { return productID_; }
    YSmartPtr<YString> productVersion() const { return productVersion_; }
    int32_t clientKind() const { return clientKind_; }
    YSmartPtr<YDictionary> extraEntries() const { return extraEntries_; }
    YSmartPtr<YString> machineUID() const { return machineUID_; }
    YSmartPtr<YString> machineName() const { return machineName_; }
    // "<name> <version> <computer id>", the parts there are. Each change makes a new text, so
    // the one handed out never changes.
    YSmartPtr<YString> userAgent() const { return userAgent_; }
    bool hasUserAgent() const { return userAgent_->length() > 0; }

private:
    void rebuildUserAgent();

    int32_t clientKind_ = 0;
    YSmartPtr<YString> productID_;
    YSmartPtr<YString> userAgentName_;
    YSmartPtr<YString> productVersion_;
    YSmartPtr<YString> machineUID_;
    YSmartPtr<YString> machineName_;
    YSmartPtr<YDictionary> extraEntries_;
    YSmartPtr<YMutableString> userAgent_;
};
