#pragma once
// The answer to an agent's credential challenge: a Diffie-Hellman exchange over the agent's
// group (generator g, prime p and its public value B, n bytes each), then the login and secret
// encrypted with AES-128-ECB under the MD5 digest of the shared secret, followed by the client's
// public value.
//
// The agent's format fixes what remains weak: the exchange authenticates no agent, so an active
// man in the middle reads the credentials, and the key is an MD5 digest used in ECB mode. What
// can be checked is: a challenge with an even prime, a generator or public value outside 2 to
// p - 2, or a prime longer than kPrimeLimit bytes (an exponentiation that would eat the CPU) is
// refused, and nothing is sent for it.

#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include <cstddef>
#include <cstdint>

class HVPClientAuthDH2 : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kPrivateValueLength = 128;
    static constexpr uint64_t kBlockUnit = 128;
    static constexpr uint64_t kPrimeLimit = 1024;
    static constexpr uint64_t kKeyLength = 16;

    void* cast(YClassName name) const override;

    // 0 and the response (the encrypted credentials block, then A) in out; -1 and out emptied
    // when the challenge is refused or a computation fails. Login and secret may be null.
    YResult computeResponse(const HVPC_AuthChallenge& challenge, const YData* login, const YData* secret,
                            YMutableData* out);
    // The key of the last computation (zeros before one).
    const uint8_t* key() const { return key_; }

protected:
    // The private value's bytes: fresh random bytes (a test draws known ones).
    virtual YResult drawPrivateValue(uint8_t* bytes, size_t length);

private:
    YResult computeKeys(const HVPC_AuthChallenge& challenge, uint8_t* publicValue);
    YResult encryptBlock(const YData* login, const YData* secret, YMutableData* out);

    YSmartPtr<YAESCryptorECB> cryptor_;
    uint8_t key_[kKeyLength] = {};
};
