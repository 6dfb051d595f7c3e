// The process-wide tables: package lookup by exact name, the context-buffer table, handles and
// identities, and the CredSSP package's entry points.

#include "RDP/portability/sspi/Sspi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lookup compares names exactly, case included, and the ANSI and wide lists are separate: the
// second package is "CREDSSP" in one and "CredSSP" in the other. A spelling taken from the wrong
// list therefore fails with SEC_E_SECPKG_NOT_FOUND.
TEST(Sspi, PackagesAreFoundByTheirExactNames)
{
    sspi_GlobalInit();
    SecPkgInfoA* info = nullptr;
    ASSERT_EQ(QuerySecurityPackageInfoA(const_cast<char*>("NTLM"), &info), SEC_E_OK);
    EXPECT_EQ(info->cbMaxToken, 2888u);
    EXPECT_EQ(info->fCapabilities, 0x00082B37u);
    EXPECT_EQ(info->wRPCID, 0x000A);
    EXPECT_STREQ(info->Name, "NTLM");
    EXPECT_STREQ(info->Comment, "NTLM Security Package");
    EXPECT_EQ(FreeContextBuffer(info), SEC_E_OK);
    for (const char* name : {"ntlm", "Negotiate", "CredSSP"}) {
        SCOPED_TRACE(name);
        // Starts as a non-null dummy so that the null check below proves the failed query cleared
        // the output pointer.
        info = reinterpret_cast<SecPkgInfoA*>(1);
        EXPECT_EQ(QuerySecurityPackageInfoA(const_cast<char*>(name), &info), SEC_E_SECPKG_NOT_FOUND);
        EXPECT_EQ(info, nullptr);
    }
    SecPkgInfoW* wide = nullptr;
    ASSERT_EQ(QuerySecurityPackageInfoW(const_cast<char16_t*>(u"Schannel"), &wide), SEC_E_OK);
    EXPECT_EQ(wide->cbMaxToken, 24576u);
    EXPECT_EQ(std::u16string(wide->Comment), u"Schannel Security Package");
    FreeContextBuffer(wide);

    // Acquiring credentials follows the same exact-name rule as the package query, so both
    // misspellings are refused before the right one is tried.
    CredHandle credentials;
    sec_handle_reset(&credentials);
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, const_cast<char*>("CredSSP"), SECPKG_CRED_OUTBOUND, nullptr,
                                        nullptr, nullptr, nullptr, &credentials, nullptr),
              SEC_E_SECPKG_NOT_FOUND);
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, const_cast<char*>("Negotiate"), SECPKG_CRED_OUTBOUND, nullptr,
                                        nullptr, nullptr, nullptr, &credentials, nullptr),
              SEC_E_SECPKG_NOT_FOUND);
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, const_cast<char*>("CREDSSP"), SECPKG_CRED_OUTBOUND, nullptr,
                                        nullptr, nullptr, nullptr, &credentials, nullptr),
              SEC_E_OK);
    // The handle remembers which package made it; the generic calls that follow get only the
    // handle and must find their function table from it.
    EXPECT_STREQ(sec_handle_get_package(&credentials), "CREDSSP");
    EXPECT_EQ(FreeCredentialsHandle(&credentials), SEC_E_OK);
    // The wide list names it "CredSSP".
    EXPECT_EQ(AcquireCredentialsHandleW(nullptr, const_cast<char16_t*>(u"CREDSSP"), SECPKG_CRED_OUTBOUND, nullptr,
                                        nullptr, nullptr, nullptr, &credentials, nullptr),
              SEC_E_SECPKG_NOT_FOUND);
    EXPECT_EQ(AcquireCredentialsHandleW(nullptr, const_cast<char16_t*>(u"CredSSP"), SECPKG_CRED_OUTBOUND, nullptr,
                                        nullptr, nullptr, nullptr, &credentials, nullptr),
              SEC_E_OK);
}

// Every buffer the query functions hand out occupies one slot of a shared table until
// FreeContextBuffer releases it. The test follows the slot count and the used count separately,
// since they move differently.
TEST(Sspi, ContextBufferTableGrowsAndEmpties)
{
    // Finishing first discards a table that earlier tests may have enlarged; without it the
    // starting size of 4 would depend on test order.
    sspi_GlobalFinish();
    sspi_GlobalInit();
    EXPECT_EQ(sspi_ContextBufferSlots(), 4u);
    // Five buffers are one more than the initial four slots hold, so the last query forces the
    // table to double to 8.
    std::vector<SecPkgInfoA*> infos(5);
    for (SecPkgInfoA*& info : infos)
        ASSERT_EQ(QuerySecurityPackageInfoA(const_cast<char*>("NTLM"), &info), SEC_E_OK);
    EXPECT_EQ(sspi_ContextBufferSlots(), 8u);
    EXPECT_EQ(sspi_ContextBufferUsed(), 5u);
    ULONG count = 0;
    SecPkgInfoA* list = nullptr;
    // The list is a single allocation holding three entries, so it takes one slot: used goes from
    // 5 to 6, not to 8.
    ASSERT_EQ(EnumerateSecurityPackagesA(&count, &list), SEC_E_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(list[1].Name, "CREDSSP");
    EXPECT_STREQ(list[2].Comment, "Schannel Security Package");
    EXPECT_EQ(sspi_ContextBufferUsed(), 6u);
    for (SecPkgInfoA* info : infos)
        EXPECT_EQ(FreeContextBuffer(info), SEC_E_OK);
    // One call on the first element's address releases the whole list.
    EXPECT_EQ(FreeContextBuffer(list), SEC_E_OK);
    EXPECT_EQ(sspi_ContextBufferUsed(), 0u);
    // Freeing empties slots but does not shrink the table, so 8 remain with none in use.
    EXPECT_EQ(sspi_ContextBufferSlots(), 8u);
    EXPECT_EQ(FreeContextBuffer(nullptr), SEC_E_INVALID_HANDLE);
    // An address that is not in the table still yields SEC_E_OK, unlike null, so the status alone
    // does not tell a caller that something was released.
    int notOurs = 0;
    EXPECT_EQ(FreeContextBuffer(&notOurs), SEC_E_OK); // left alone
}

// Four threads each make 200 query and free pairs against the one shared table, so 800 entries
// come and go while slots are being claimed and released concurrently.
TEST(SspiThreads, ContextBuffersFromSeveralThreads)
{
    // Initialisation happens once, before a thread exists, so the threads compete only over the
    // table's entries.
    sspi_GlobalInit();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                SecPkgInfoA* info = nullptr;
                if (QuerySecurityPackageInfoA(const_cast<char*>("NTLM"), &info) == SEC_E_OK) FreeContextBuffer(info);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each thread frees what it obtained, so a non-zero count after the joins would mean that an
    // entry was lost or left behind.
    EXPECT_EQ(sspi_ContextBufferUsed(), 0u);
}

// Two failures are kept apart: a null or reset handle gives SEC_E_INVALID_HANDLE, while a handle
// naming a package that is not in the tables gives SEC_E_SECPKG_NOT_FOUND.
TEST(Sspi, HandlesThatNameNoPackage)
{
    SecHandle invalid;
    sec_handle_reset(&invalid);
    EXPECT_EQ(invalid.dwLower, ~ULONG_PTR(0));
    EXPECT_EQ(sec_handle_get_context(&invalid), nullptr);
    SecBufferDesc empty{0, 0, nullptr};
    EXPECT_EQ(EncryptMessage(&invalid, 0, &empty, 0), SEC_E_INVALID_HANDLE);
    EXPECT_EQ(DecryptMessage(nullptr, &empty, 0, nullptr), SEC_E_INVALID_HANDLE);
    SecHandle unknown;
    sec_handle_reset(&unknown);
    // Only the package half is set here and the context half still reads as null, yet the status
    // reports the unknown package.
    sec_handle_set_package(&unknown, "Kerberos");
    EXPECT_EQ(DeleteSecurityContext(&unknown), SEC_E_SECPKG_NOT_FOUND);

    SecHandle* handle = sec_handle_new();
    int record = 0;
    // The handle holds just the address of this local, which is why sec_handle_free below may be
    // called without touching the record.
    sec_handle_set_context(handle, &record);
    sec_handle_set_package(handle, "NTLM");
    EXPECT_EQ(handle->dwLower, ~reinterpret_cast<ULONG_PTR>(&record)); // stored complemented
    EXPECT_EQ(sec_handle_get_context(handle), &record);
    EXPECT_STREQ(sec_handle_get_package(handle), "NTLM");
    sec_handle_free(handle);
}

// Identities own UTF-16 copies of their strings, whatever encoding they came from, and the free
// functions clear the structure as well as the memory, so a stale pointer cannot be picked up
// afterwards.
TEST(Sspi, IdentitiesAndBuffers)
{
    SEC_WINNT_AUTH_IDENTITY identity;
    // The result is the password's length in UTF-16 units: "pässword" is 9 bytes of UTF-8, because
    // ä takes two, but 8 units. A null domain is accepted and stays null with length 0.
    EXPECT_EQ(sspi_SetAuthIdentity(&identity, "bob", nullptr, "pässword"), 8);
    EXPECT_EQ(identity.Domain, nullptr);
    EXPECT_EQ(identity.DomainLength, 0u);
    EXPECT_EQ(identity.UserLength, 3u);
    EXPECT_EQ(std::u16string(identity.User), u"bob");
    EXPECT_EQ(std::u16string(identity.Password), u"pässword");
    EXPECT_EQ(identity.Flags, SEC_WINNT_AUTH_IDENTITY_UNICODE);

    SEC_WINNT_AUTH_IDENTITY copy;
    ASSERT_TRUE(sspi_CopyAuthIdentity(&copy, &identity));
    // Different addresses with equal text show a deep copy, so each identity has to be freed on
    // its own.
    EXPECT_NE(copy.User, identity.User);
    EXPECT_EQ(std::u16string(copy.User), u"bob");
    EXPECT_EQ(copy.Domain, nullptr);
    EXPECT_EQ(copy.PasswordLength, 8u);
    sspi_FreeAuthIdentity(&copy);
    EXPECT_EQ(copy.User, nullptr);

    // An ANSI identity is read as UTF-8 text.
    char user[] = "carol", domain[] = "D", password[] = "x";
    // The fields are typed WCHAR* even for narrow text, hence the casts; the Flags value decides
    // how the strings are read, and the lengths 5, 1 and 1 count bytes. The copy comes out as
    // Unicode with its flag changed to match.
    SEC_WINNT_AUTH_IDENTITY ansi{reinterpret_cast<WCHAR*>(user), 5, reinterpret_cast<WCHAR*>(domain), 1,
                                 reinterpret_cast<WCHAR*>(password), 1, SEC_WINNT_AUTH_IDENTITY_ANSI};
    ASSERT_TRUE(sspi_CopyAuthIdentity(&copy, &ansi));
    EXPECT_EQ(std::u16string(copy.User), u"carol");
    EXPECT_EQ(copy.Flags, SEC_WINNT_AUTH_IDENTITY_UNICODE);
    sspi_FreeAuthIdentity(&copy);
    sspi_FreeAuthIdentity(&identity);

    // The byte 0xFF cannot occur in UTF-8, so the conversion fails; the result is -1 and the user
    // pointer is null rather than left over.
    EXPECT_EQ(sspi_SetAuthIdentity(&identity, "\xff", nullptr, nullptr), -1); // not UTF-8
    EXPECT_EQ(identity.User, nullptr);

    SecBuffer buffer;
    ASSERT_TRUE(sspi_SecBufferAlloc(&buffer, 32));
    EXPECT_EQ(buffer.cbBuffer, 32u);
    // Byte 31 is the last of the 32 requested, so the zero fill reaches the end of the buffer.
    EXPECT_EQ(static_cast<BYTE*>(buffer.pvBuffer)[31], 0);
    sspi_SecBufferFree(&buffer);
    EXPECT_EQ(buffer.pvBuffer, nullptr);
    EXPECT_EQ(buffer.cbBuffer, 0u);
    SecBuffer buffers[2] = {{0, SECBUFFER_DATA, nullptr}, {0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc desc{0, 2, buffers};
    // The search returns the address of the caller's own descriptor entry, not a copy, so a change
    // made through it is seen by the caller.
    EXPECT_EQ(sec_buffer_desc_find(&desc, SECBUFFER_TOKEN), &buffers[1]);
    EXPECT_EQ(sec_buffer_desc_find(&desc, SECBUFFER_CHANNEL_BINDINGS), nullptr);
    // The array still holds a data buffer, but the search is bounded by cBuffers and must not look
    // at it.
    desc.cBuffers = 0;
    EXPECT_EQ(sec_buffer_desc_find(&desc, SECBUFFER_DATA), nullptr);
}

// This package can be acquired and its context initialised and deleted, but it produces no token
// and refuses each of the four message functions with SEC_E_UNSUPPORTED_FUNCTION.
TEST(Sspi, CredSspPackageProtectsNothing)
{
    sspi_GlobalInit();
    SEC_WINNT_AUTH_IDENTITY identity;
    sspi_SetAuthIdentity(&identity, "alice", "HALVANE", "Secret-1");
    CredHandle credentials;
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, const_cast<char*>("CREDSSP"), SECPKG_CRED_OUTBOUND, nullptr,
                                        &identity, nullptr, nullptr, &credentials, nullptr),
              SEC_E_OK);
    EXPECT_EQ(QueryCredentialsAttributesA(&credentials, SECPKG_CRED_ATTR_NAMES, &identity), SEC_E_OK);
    // The names attribute is accepted, while another attribute number is refused even though the
    // handle is valid.
    EXPECT_EQ(QueryCredentialsAttributesA(&credentials, 2, &identity), SEC_E_UNSUPPORTED_FUNCTION);
    CtxtHandle context;
    // The loop reads this handle before any call has filled it, so it must first be put in the
    // unset state.
    sec_handle_reset(&context);
    BYTE room[64];
    SecBuffer out{64, SECBUFFER_TOKEN, room};
    SecBufferDesc output{0, 1, &out};
    // The first pass finds no context and passes null to start one; the second passes back the
    // context made by the first. Both report completion at once.
    for (int call = 0; call < 2; ++call) {
        const bool have = sec_handle_get_context(&context) != nullptr;
        EXPECT_EQ(InitializeSecurityContextA(&credentials, have ? &context : nullptr, nullptr, 0, 0, 0, nullptr, 0,
                                             &context, &output, nullptr, nullptr),
                  SEC_E_OK);
        // A package that wrote a token would replace the room size with the token's length; 64 is
        // still the size set above.
        EXPECT_EQ(out.cbBuffer, 64u); // no token written
    }
    EXPECT_STREQ(sec_handle_get_package(&context), "CREDSSP");
    SecPkgContext_Sizes sizes;
    EXPECT_EQ(QueryContextAttributesA(&context, SECPKG_ATTR_SIZES, &sizes), SEC_E_UNSUPPORTED_FUNCTION);
    // The same attribute gave SEC_E_UNSUPPORTED_FUNCTION with a real output pointer, so the null
    // check comes before the attribute is looked at.
    EXPECT_EQ(QueryContextAttributesA(&context, SECPKG_ATTR_SIZES, nullptr), SEC_E_INSUFFICIENT_MEMORY);
    BYTE data[4] = {}, signature[16] = {};
    // The message is well formed, with data and a 16-byte token buffer, so the refusals below come
    // from the package and not from a missing buffer.
    SecBuffer buffers[2] = {{4, SECBUFFER_DATA, data}, {16, SECBUFFER_TOKEN, signature}};
    SecBufferDesc message{0, 2, buffers};
    EXPECT_EQ(EncryptMessage(&context, 0, &message, 0), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(DecryptMessage(&context, &message, 0, nullptr), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(MakeSignature(&context, 0, &message, 0), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(VerifySignature(&context, &message, 0, nullptr), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    // Deleting leaves the handle unset, so a repeated delete is reported instead of reaching the
    // released context.
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_INVALID_HANDLE);
    EXPECT_EQ(FreeCredentialsHandle(&credentials), SEC_E_OK);
    sspi_FreeAuthIdentity(&identity);
}

// Follows an outbound NTLM context through its first step, its attribute queries and its deletion,
// first through the ANSI entry points and then through the wide ones with the same credentials.
TEST(Sspi, NtlmContextQueries)
{
    sspi_GlobalInit();
    SEC_WINNT_AUTH_IDENTITY identity;
    sspi_SetAuthIdentity(&identity, "alice", "HALVANE", "Secret-1");
    CredHandle credentials;
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, const_cast<char*>("NTLM"), SECPKG_CRED_OUTBOUND, nullptr, &identity,
                                        nullptr, nullptr, &credentials, nullptr),
              SEC_E_OK);
    EXPECT_EQ(QueryCredentialsAttributesA(&credentials, SECPKG_CRED_ATTR_NAMES, &identity), SEC_E_OK);
    // The room matches the cbMaxToken of 2888 that the package information reports for NTLM.
    BYTE room[2888];
    SecBuffer out{sizeof room, SECBUFFER_TOKEN, room};
    SecBufferDesc output{0, 1, &out};
    CtxtHandle context;
    // With null as the existing context the call creates one and fills in the handle, so that
    // needs no reset beforehand. SEC_I_CONTINUE_NEEDED is a success status: a token was produced
    // and the peer's answer is expected next.
    ASSERT_EQ(InitializeSecurityContextA(&credentials, nullptr, const_cast<char*>("HTTP/x"), 0, 0, 0, nullptr, 0,
                                         &context, &output, nullptr, nullptr),
              SEC_I_CONTINUE_NEEDED);
    SecPkgContext_Sizes sizes{};
    ASSERT_EQ(QueryContextAttributesA(&context, SECPKG_ATTR_SIZES, &sizes), SEC_E_OK);
    // The context reports its own token limit, 2010, which is lower than the 2888 of the package
    // information; the two are not interchangeable.
    EXPECT_EQ(sizes.cbMaxToken, 2010u);
    EXPECT_EQ(sizes.cbMaxSignature, 16u);
    EXPECT_EQ(sizes.cbSecurityTrailer, 16u);
    EXPECT_EQ(QueryContextAttributesA(&context, 1, &sizes), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(QueryContextAttributesA(&context, SECPKG_ATTR_SIZES, nullptr), SEC_E_INSUFFICIENT_MEMORY);
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_INVALID_HANDLE);

    // The wide entry points reach the same package through its wide name.
    out.cbBuffer = sizeof room;
    // The credentials came from the ANSI call, yet the wide call accepts them.
    ASSERT_EQ(InitializeSecurityContextW(&credentials, nullptr, const_cast<char16_t*>(u"HTTP/x"), 0, 0, 0, nullptr,
                                         0, &context, &output, nullptr, nullptr),
              SEC_I_CONTINUE_NEEDED);
    EXPECT_GE(out.cbBuffer, 32u);
    // Comparing 8 bytes covers the seven letters and the terminating zero, which is part of the
    // token's signature.
    EXPECT_EQ(std::memcmp(room, "NTLMSSP", 8), 0);
    // Calling through the wide function table shows that it handles the same contexts as the free
    // functions.
    EXPECT_EQ(InitSecurityInterfaceW()->DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(FreeCredentialsHandle(&credentials), SEC_E_OK);
    // As with contexts, the first free unsets the handle, so the second is refused.
    EXPECT_EQ(FreeCredentialsHandle(&credentials), SEC_E_INVALID_HANDLE);
    sspi_FreeAuthIdentity(&identity);
}

} // namespace
