#pragma once
// The check of an update package: a DSA signature (Base64 text) made over the SHA-1 digest of
// the package's SHA-1 digest, against a PEM public key in the SubjectPublicKeyInfo form.

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"

class YUpdateSignature {
public:
    // True only when OpenSSL's digest-verify with SHA-1 answers exactly 1. False for a missing
    // or empty signature or key, a key that is no DSA public key, or any other outcome.
    static bool verify(const YData* package, const YString* signature, const YString* publicKey);

    // The bytes of Base64 text read leniently, as the feed's signatures are written: characters
    // outside the alphabet ("=", blanks and line breaks among them) are skipped, and a last group
    // of two or three symbols gives one or two bytes.
    static YSmartPtr<YMutableData> decodeText(const YString* text);
};
