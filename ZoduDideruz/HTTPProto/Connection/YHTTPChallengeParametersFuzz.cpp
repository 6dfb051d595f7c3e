// libFuzzer target: a server's "WWW-Authenticate" value, parsed and answered.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPDigestAuthChallenge.h"

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

// Takes one input through the steps of a real 401: parse the field, build the digest challenge,
// compute the answer. Method, target and credential are fixed, so a run depends on the input
// alone; the answer itself is not looked at.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> value = YString::stringWithBytes(data, size, kYStringEncodingUTF8);
    if (!value) return 0;
    YSmartPtr<YMutableDictionary> parameters = YHTTPDigestAuthChallenge::parseChallengeParameters(value);
    // YHTTPConnectionGeneric turns away a field without realm or nonce before it builds a
    // challenge; here such fields go on to the answer as well.
    auto parameter = [&](const char* name) { return parameters->stringForKey(YString::stringWithUTF8String(name)); };
    YSmartPtr<YHTTPDigestAuthChallenge> challenge = YMake<YHTTPDigestAuthChallenge>(
        nullptr, parameter("realm"), parameter("qop"), parameter("nonce"), parameter("algorithm"));
    YSmartPtr<YString> answer;
    challenge->authorizationHeader(YString::stringWithUTF8String("GET"), YString::stringWithUTF8String("/"),
                                   YHTTPCredential::credentialWithUser(YString::stringWithUTF8String("u"),
                                                                       YString::stringWithUTF8String("p")),
                                   &answer);
    return 0;
}
