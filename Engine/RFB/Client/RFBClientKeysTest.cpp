// The Apple session's keys change while input is sent from another thread.

#include "Engine/RFB/Client/RFBClientKeys.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RFBClientKeys, AReaderAlwaysGetsAWholeKeyWhileEncryptionInfoReplacesIt)
{
    const uint8_t first[16] = {1};
    const uint8_t second[16] = {2};
    const uint8_t iv[16] = {};
    YSmartPtr<YAESCryptorECB> a = YAESCryptorECB::cryptorWithKey(first, 128);
    YSmartPtr<YAESCryptorECB> b = YAESCryptorECB::cryptorWithKey(second, 128);
    YSmartPtr<YAESCryptorCBC> stream = YAESCryptorCBC::cryptorWithKey(second, 128, iv);
    RFBClientKeys keys;
    EXPECT_FALSE(keys.eventCryptor());
    keys.setEventCryptor(a);
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            YSmartPtr<YAESCryptorECB> held = keys.eventCryptor();
            EXPECT_TRUE(held.get() == a.get() || held.get() == b.get());
        }
    });
    for (int i = 0; i < 2000; ++i) {
        if (i % 2) keys.setKeys(b, stream);
        else keys.setEventCryptor(a);
    }
    reader.join();
    keys.setKeys(b, stream);
    EXPECT_EQ(keys.eventCryptor().get(), b.get());
    EXPECT_EQ(keys.streamCryptor().get(), stream.get());
}

} // namespace
