// The credentials part gives up the identity when it goes: the record is cleared and its user,
// domain and password buffers are wiped and freed (the leak checker of the tests' build reports
// one that is not).

#include "RDP/portability/sspi/NtlmContextCredentials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

TEST(NtlmContextCredentials, TheIdentityIsClearedAndFreed)
{
    alignas(NtlmContextCredentials) BYTE storage[sizeof(NtlmContextCredentials)];
    auto* credentials = new (storage) NtlmContextCredentials;
    ASSERT_GE(sspi_SetAuthIdentity(&credentials->identity, "alice", "HALVANE", "Secret-1"), 0);
    ASSERT_NE(credentials->identity.Password, nullptr);
    credentials->Workstation = u"WORKSTATION";
    credentials->ServicePrincipalName = u"TERMSRV/server";
    SEC_WINNT_AUTH_IDENTITY* identity = &credentials->identity;

    credentials->~NtlmContextCredentials();
    // The storage outlives the part, so what the destructor left in it can be read.
    SEC_WINNT_AUTH_IDENTITY cleared;
    std::memset(&cleared, 0, sizeof cleared);
    EXPECT_EQ(std::memcmp(identity, &cleared, sizeof cleared), 0);
}

} // namespace
