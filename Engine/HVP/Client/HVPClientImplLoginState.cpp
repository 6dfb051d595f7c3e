/*
 * Keeps what begin was given until the login needs it: the session kind goes into the auth types
 * request, the URL into the later client information.
 */
#include "Engine/HVP/Client/HVPClientImplLoginState.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

void HVPClientImplLoginState::begin(int32_t sessionKind, YString* configURL)
{
    sessionKind_ = sessionKind;
    configURL_ = configURL;
}

HVPC_AuthTypesRequest HVPClientImplLoginState::authTypesRequest() const
{
    HVPC_AuthTypesRequest request;
    // Sent as one byte, so the kind must fit 0 to 255; 101 goes out as 0x65.
    request.bytes.push_back(static_cast<uint8_t>(sessionKind_));
    return request;
}

HVPC_ClientInfo HVPClientImplLoginState::clientInfo() const
{
    HVPC_ClientInfo info;
    YSmartPtr<YDeviceInfo> device = YDeviceInfo::sharedInfo();
    info.systemName = device ? device->osIdentifier() : YStr("");
    info.systemVersion = device ? device->osVersionString() : YStr("");
    info.features = features_;
    info.configURL = configURL_ ? configURL_ : YStr("");
    return info;
}
