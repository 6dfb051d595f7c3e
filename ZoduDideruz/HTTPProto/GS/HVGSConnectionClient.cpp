#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionClient.h"

namespace {

bool isEmptyClientText(const YString* value)
{
    return !value || value->length() == 0;
}

} // namespace

HVGSConnectionClient::HVGSConnectionClient() : userAgent_(YMutableString::string()) {}

void HVGSConnectionClient::setProduct(const YString* productID, const YString* userAgentName,
                                      const YString* productVersion, int32_t clientKind,
                                      const YDictionary* extraEntries)
{
    productID_ = const_cast<YString*>(productID);
    userAgentName_ = const_cast<YString*>(userAgentName);
    productVersion_ = const_cast<YString*>(productVersion);
    clientKind_ = clientKind;
    extraEntries_ = const_cast<YDictionary*>(extraEntries);
    rebuildUserAgent();
}

void HVGSConnectionClient::setMachine(YString* machineUID, YString* machineName)
{
    machineUID_ = machineUID;
    if (machineUID_) rebuildUserAgent();
    machineName_ = machineName;
}

void HVGSConnectionClient::rebuildUserAgent()
{
    userAgent_ = YMutableString::string();
    if (!isEmptyClientText(userAgentName_)) {
        userAgent_->appendString(userAgentName_);
        if (!isEmptyClientText(productVersion_)) {
            userAgent_->appendFormat(" ");
            userAgent_->appendString(productVersion_);
        }
    }
    if (!isEmptyClientText(machineUID_)) {
        if (userAgent_->length() > 0) userAgent_->appendFormat(" ");
        userAgent_->appendString(machineUID_);
    }
}
