#pragma once
// The keys of an Apple VNC session: the event key that encrypts the input events (from the
// Diffie-Hellman exchange, replaced by EncryptionInfo) and the stream key EncryptionInfo sets.
// Input may be sent from another thread while they change, so they sit under a lock of their
// own (a leaf lock, taken under any other) and callers hold their own reference.

#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include <mutex>

class RFBClientKeys {
public:
    YSmartPtr<YAESCryptorECB> eventCryptor() const;
    void setEventCryptor(YAESCryptorECB* event);
    // EncryptionInfo's keys, both at once.
    void setKeys(YAESCryptorECB* event, YAESCryptorCBC* stream);
    YSmartPtr<YAESCryptorCBC> streamCryptor() const;

private:
    mutable std::mutex mutex_;
    YSmartPtr<YAESCryptorECB> eventCryptor_;
    YSmartPtr<YAESCryptorCBC> streamCryptor_;
};
