// The messages part wipes the message integrity check it computed when it goes.

#include "RDP/portability/sspi/NtlmContextMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

TEST(NtlmContextMessages, TheIntegrityCheckIsWipedWithTheMessages)
{
    alignas(NtlmContextMessages) BYTE storage[sizeof(NtlmContextMessages)];
    auto* messages = new (storage) NtlmContextMessages;
    messages->NegotiateMessage.assign(40, 0x11);
    messages->ChallengeMessage.assign(120, 0x22);
    messages->AuthenticateMessage.assign(300, 0x33);
    std::memset(messages->MessageIntegrityCheck, 0x5A, sizeof messages->MessageIntegrityCheck);
    BYTE* mic = messages->MessageIntegrityCheck;

    messages->~NtlmContextMessages();
    // The storage outlives the part, so what the destructor left in it can be read.
    const BYTE zero[16] = {};
    EXPECT_EQ(std::memcmp(mic, zero, sizeof zero), 0);
}

} // namespace
