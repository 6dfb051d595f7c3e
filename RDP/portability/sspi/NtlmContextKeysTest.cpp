// The keys part wipes every key it holds when it goes and frees both RC4 states (the leak checker
// of the tests' build reports one it does not free).

#include "RDP/portability/sspi/NtlmContextKeys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace {

TEST(NtlmContextKeys, EveryKeyIsWipedAndTheRc4StatesFreed)
{
    alignas(NtlmContextKeys) BYTE storage[sizeof(NtlmContextKeys)];
    auto* keys = new (storage) NtlmContextKeys;
    struct Key {
        const char* name;
        BYTE* bytes;
    };
    const Key table[] = {
        {"SessionBaseKey", keys->SessionBaseKey},
        {"KeyExchangeKey", keys->KeyExchangeKey},
        {"RandomSessionKey", keys->RandomSessionKey},
        {"ExportedSessionKey", keys->ExportedSessionKey},
        {"EncryptedRandomSessionKey", keys->EncryptedRandomSessionKey},
        {"ClientSigningKey", keys->ClientSigningKey},
        {"ClientSealingKey", keys->ClientSealingKey},
        {"ServerSigningKey", keys->ServerSigningKey},
        {"ServerSealingKey", keys->ServerSealingKey},
    };
    for (const Key& key : table)
        std::memset(key.bytes, 0x5A, 16);
    keys->SendSigningKey = keys->ClientSigningKey;
    keys->RecvSigningKey = keys->ServerSigningKey;
    keys->SendRc4Seal = crypto_rc4_init(keys->ClientSealingKey, 16);
    keys->RecvRc4Seal = crypto_rc4_init(keys->ServerSealingKey, 16);
    ASSERT_TRUE(keys->SendRc4Seal && keys->RecvRc4Seal);

    keys->~NtlmContextKeys();
    // The storage outlives the part, so what the destructor left in it can be read.
    const BYTE zero[16] = {};
    for (const Key& key : table) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(std::memcmp(key.bytes, zero, sizeof zero), 0);
    }
}

} // namespace
