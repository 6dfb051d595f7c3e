/*
 * Drives one end of an NTLM exchange through the SSPI calls, so that a test can pass tokens
 * between a client and a server object as plain byte vectors. The constructor acquires
 * credentials, repeated calls of step carry the handshake on in one context, and seal and unseal
 * then use that context. Failures come back as status values and are not asserted here, so the
 * test has to look at acquired() and at each result.
 */
#pragma once
// One side of an NTLM exchange through the security support interface, for the tests: the
// identity, its credentials and context, and steps over byte vectors.

#include "RDP/portability/sspi/Sspi.h"

#include <cstring>
#include <string>
#include <vector>

namespace ntlm_test {

using ByteVector = std::vector<uint8_t>;

// A channel-bindings structure whose application data follows it.
inline ByteVector channelBindings(const ByteVector& applicationData)
{
    SEC_CHANNEL_BINDINGS fixed{};
    fixed.cbApplicationDataLength = ULONG(applicationData.size());
    // The offset counts from the start of the structure, so data placed right behind it begins at
    // sizeof fixed.
    fixed.dwApplicationDataOffset = sizeof fixed;
    ByteVector out(sizeof fixed);
    std::memcpy(out.data(), &fixed, sizeof fixed);
    out.insert(out.end(), applicationData.begin(), applicationData.end());
    return out;
}

// Owns the identity and both handles for its whole life, which is why it cannot be copied: two
// copies would release the same handles.
class SspiSide {
public:
    SspiSide(bool server, const char* user, const char* domain, const char* password,
             ULONG requirements = ISC_REQ_CONFIDENTIALITY | ISC_REQ_MUTUAL_AUTH | ISC_REQ_USE_SESSION_KEY)
        : server_(server), requirements_(requirements)
    {
        sspi_GlobalInit();
        // Both handles are reset before use, because the destructor and step ask them whether they
        // hold anything.
        sec_handle_reset(&credentials_);
        sec_handle_reset(&context_);
        sspi_SetAuthIdentity(&identity_, user, domain, password);
        acquired_ = AcquireCredentialsHandleA(nullptr, const_cast<char*>("NTLM"),
                                              server ? SECPKG_CRED_INBOUND : SECPKG_CRED_OUTBOUND, nullptr,
                                              &identity_, nullptr, nullptr, &credentials_, nullptr);
    }
    ~SspiSide()
    {
        // The context goes before the credentials it was set up with. A handle that was never
        // filled is skipped.
        if (sec_handle_get_context(&context_)) DeleteSecurityContext(&context_);
        if (sec_handle_get_context(&credentials_)) FreeCredentialsHandle(&credentials_);
        sspi_FreeAuthIdentity(&identity_);
    }
    SspiSide(const SspiSide&) = delete;
    SspiSide& operator=(const SspiSide&) = delete;

    SECURITY_STATUS acquired() const { return acquired_; }
    PCtxtHandle context() { return &context_; }

    // One leg: the input token (none for the client's first), bindings when given. The output
    // token lands in out.
    SECURITY_STATUS step(const ByteVector* input, ByteVector* out, const ByteVector* bindings = nullptr,
                         const char* target = "HTTP/gateway.test", ULONG outputRoom = 2888)
    {
        // SecBuffer takes a pointer to writable bytes, so the const inputs are copied first.
        ByteVector in = input ? *input : ByteVector();
        ByteVector cb = bindings ? *bindings : ByteVector();
        SecBuffer inBuffers[2] = {{ULONG(in.size()), SECBUFFER_TOKEN, in.data()},
                                  {ULONG(cb.size()), SECBUFFER_CHANNEL_BINDINGS, cb.data()}};
        // The bindings buffer is counted only when bindings are given. Without an input token no
        // descriptor is passed at all, so bindings have no effect on such a call.
        SecBufferDesc inDesc{0, bindings ? 2u : 1u, inBuffers};
        // At least one byte is allocated, so the pointer stays valid when a test asks for
        // outputRoom 0; the call is still told 0.
        ByteVector room(outputRoom ? outputRoom : 1);
        SecBuffer outBuffer{outputRoom, SECBUFFER_TOKEN, room.data()};
        SecBufferDesc outDesc{0, 1, &outBuffer};
        // The first leg must pass no existing context; later legs pass the one that the first leg
        // stored in context_.
        const bool have = sec_handle_get_context(&context_) != nullptr;
        ULONG attributes = 0;
        SECURITY_STATUS status;
        if (server_)
            status = AcceptSecurityContext(&credentials_, have ? &context_ : nullptr, input ? &inDesc : nullptr,
                                           requirements_, SECURITY_NATIVE_DREP, &context_, &outDesc, &attributes,
                                           nullptr);
        else
            status = InitializeSecurityContextA(&credentials_, have ? &context_ : nullptr, const_cast<char*>(target),
                                                requirements_, 0, SECURITY_NATIVE_DREP, input ? &inDesc : nullptr, 0,
                                                &context_, &outDesc, &attributes, nullptr);
        // cbBuffer now holds the length the call reported. A length beyond the room gives an empty
        // token instead of a read past the end.
        if (out) out->assign(room.begin(), room.begin() + (outBuffer.cbBuffer <= room.size() ? outBuffer.cbBuffer : 0));
        return status;
    }

    // EncryptMessage's signature first, then the data, as CredSSP lays them out.
    SECURITY_STATUS seal(ULONG sequence, const ByteVector& plain, ByteVector* wrapped)
    {
        // Encryption works in place, so it runs on a copy and plain stays as it was. A 5-byte
        // plain gives 21 bytes in wrapped: 16 of signature, then the data.
        ByteVector data = plain;
        BYTE signature[16] = {};
        SecBuffer buffers[2] = {{ULONG(data.size()), SECBUFFER_DATA, data.data()}, {16, SECBUFFER_TOKEN, signature}};
        SecBufferDesc desc{0, 2, buffers};
        const SECURITY_STATUS status = EncryptMessage(&context_, 0, &desc, sequence);
        wrapped->assign(signature, signature + 16);
        wrapped->insert(wrapped->end(), data.begin(), data.end());
        return status;
    }

    SECURITY_STATUS unseal(ULONG sequence, const ByteVector& wrapped, ByteVector* plain)
    {
        // Exactly 16 bytes is accepted and means a signature over empty data. Past this check
        // plain is filled whatever the status, so test the status before using it.
        if (wrapped.size() < 16) return SEC_E_INVALID_TOKEN;
        ByteVector signature(wrapped.begin(), wrapped.begin() + 16);
        *plain = ByteVector(wrapped.begin() + 16, wrapped.end());
        SecBuffer buffers[2] = {{ULONG(plain->size()), SECBUFFER_DATA, plain->data()},
                                {16, SECBUFFER_TOKEN, signature.data()}};
        SecBufferDesc desc{0, 2, buffers};
        ULONG qop = 0;
        return DecryptMessage(&context_, &desc, sequence, &qop);
    }

private:
    bool server_;
    ULONG requirements_;
    SEC_WINNT_AUTH_IDENTITY identity_{};
    CredHandle credentials_{};
    CtxtHandle context_{};
    SECURITY_STATUS acquired_ = SEC_E_INTERNAL_ERROR;
};

} // namespace ntlm_test
