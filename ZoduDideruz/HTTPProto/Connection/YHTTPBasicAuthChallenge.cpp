/*
 * Answers a challenge with the Basic scheme, joining user and password with a colon and encoding
 * the bytes in Base64.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPBasicAuthChallenge.h"

#include "ZoduDideruz/Digest/YBase64.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"

#include <string>

const YClassName YHTTPBasicAuthChallenge::kClassName = "YHTTPBasicAuthChallenge";

void* YHTTPBasicAuthChallenge::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YHTTPAuthChallenge::cast(name);
}

YResult YHTTPBasicAuthChallenge::authorizationHeader(const YHTTPCredential* credential,
                                                     YSmartPtr<YString>* headerOut) const
{
    if (!credential || !credential->user() || !credential->password() || !headerOut) return kYResultFail;
    // User "u" and password "p" give the pair "u:p", which encodes to "dTpw", so the header value
    // is "Basic dTpw".
    const std::string pair =
        std::string(credential->user()->UTF8String()) + ":" + credential->password()->UTF8String();
    YSmartPtr<YString> encoded = YBase64::encode(YData::dataWithBytes(pair.data(), pair.size()));
    // headerOut is written after this check, so a failed encoding leaves it untouched too.
    if (!encoded) return kYResultFail;
    *headerOut = YString::stringWithFormat("Basic %s", encoded->UTF8String());
    return kYResultOK;
}
