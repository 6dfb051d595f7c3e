#pragma once
// The Digest scheme (RFC 2617) with MD5 or MD5-sess and the quality of protection "auth" or none.
// Each answer uses the next nonce count and a fresh client nonce.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPAuthChallenge.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredential.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"

class YHTTPDigestAuthChallenge : public YHTTPAuthChallenge {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPDigestAuthChallenge(YHTTPProtectionSpace* space, const YString* realm, const YString* qop,
                             const YString* nonce, const YString* algorithm);

    void* cast(YClassName name) const override;

    // The parameters of a "WWW-Authenticate" value after its first six characters ("Digest"):
    // split at "," (at blanks when there is none), each part at its first "="; names trimmed,
    // values kept as they stand except for one pair of surrounding double quotes. Parts without
    // "=" are skipped; a later name replaces an earlier one.
    static YSmartPtr<YMutableDictionary> parseChallengeParameters(const YString* fieldValue);

    // 0 with the value of the "Authorization" field for the method and request target; -1
    // (headerOut untouched) when realm, nonce, user or password is missing, or for an algorithm
    // other than MD5 and MD5-sess or a qop other than "auth" (both logged).
    YResult authorizationHeader(const YString* method, const YString* uri, const YHTTPCredential* credential,
                                YSmartPtr<YString>* headerOut);

    YSmartPtr<YString> realm() const { return realm_; }
    YSmartPtr<YString> qop() const { return qop_; }
    YSmartPtr<YString> nonce() const { return nonce_; }
    YSmartPtr<YString> algorithm() const { return algorithm_; }
    int32_t nonceCount() const;

private:
    YSmartPtr<YString> realm_;
    YSmartPtr<YString> qop_;
    YSmartPtr<YString> nonce_;
    int32_t nonceCount_ = 1;
    YSmartPtr<YString> algorithm_;
    mutable YMutexInline mutex_;
};
