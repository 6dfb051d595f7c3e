#include "RDP/portability/sspi/Sspi.h"
#include "RDP/portability/sspi/SspiPackages.h"

#include "RDP/portability/WinConversion.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>

namespace {

void wipeAndFree(WCHAR* text, ULONG length)
{
    if (!text) return;
    OPENSSL_cleanse(text, (size_t(length) + 1) * sizeof(WCHAR));
    std::free(text);
}

// A new NUL-terminated copy of length units (null for none).
bool copyUnits(WCHAR** destination, const WCHAR* source, ULONG length)
{
    *destination = nullptr;
    if (!source || length == 0) return true;
    auto* copy = static_cast<WCHAR*>(std::calloc(size_t(length) + 1, sizeof(WCHAR)));
    if (!copy) return false;
    std::memcpy(copy, source, size_t(length) * sizeof(WCHAR));
    *destination = copy;
    return true;
}

// The UTF-16 form of a UTF-8 string and its length in units; a null string gives null and 0.
bool convert(const char* text, WCHAR** out, ULONG* length)
{
    *out = nullptr;
    *length = 0;
    if (!text) return true;
    if (!*text) {
        *out = static_cast<WCHAR*>(std::calloc(1, sizeof(WCHAR)));
        return *out != nullptr;
    }
    const int units = ConvertToUnicode(CP_UTF8, 0, text, -1, out, 0);
    if (units <= 0) return false;
    *length = ULONG(units - 1);
    return true;
}

// The units a password buffer holds: an NT hash marker carries 32 hexadecimal digits.
ULONG passwordUnits(const SEC_WINNT_AUTH_IDENTITY* identity)
{
    return identity->PasswordLength == SSPI_PASSWORD_IS_NT_HASH ? 32 : identity->PasswordLength;
}

} // namespace

BOOL sspi_SecBufferAlloc(SecBuffer* buffer, ULONG size)
{
    if (!buffer) return FALSE;
    buffer->pvBuffer = std::calloc(1, size ? size : 1);
    buffer->cbBuffer = buffer->pvBuffer ? size : 0;
    return buffer->pvBuffer != nullptr;
}

void sspi_SecBufferFree(SecBuffer* buffer)
{
    if (!buffer) return;
    std::free(buffer->pvBuffer);
    buffer->pvBuffer = nullptr;
    buffer->cbBuffer = 0;
}

SecBuffer* sec_buffer_desc_find(SecBufferDesc* descriptor, ULONG type)
{
    if (!descriptor || !descriptor->pBuffers) return nullptr;
    for (ULONG i = 0; i < descriptor->cBuffers; ++i)
        if (descriptor->pBuffers[i].BufferType == type) return &descriptor->pBuffers[i];
    return nullptr;
}

int sspi_SetAuthIdentity(SEC_WINNT_AUTH_IDENTITY* identity, const char* user, const char* domain,
                         const char* password)
{
    std::memset(identity, 0, sizeof *identity);
    identity->Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    if (!convert(user, &identity->User, &identity->UserLength) ||
        !convert(domain, &identity->Domain, &identity->DomainLength) ||
        !convert(password, &identity->Password, &identity->PasswordLength)) {
        sspi_FreeAuthIdentity(identity);
        identity->Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
        return -1;
    }
    return int(identity->PasswordLength);
}

BOOL sspi_CopyAuthIdentity(SEC_WINNT_AUTH_IDENTITY* destination, const SEC_WINNT_AUTH_IDENTITY* source)
{
    if (source->Flags == SEC_WINNT_AUTH_IDENTITY_ANSI) {
        // The 8-bit strings of an ANSI identity are UTF-8 text of the given lengths.
        auto text = [](const WCHAR* p) { return reinterpret_cast<const char*>(p); };
        return sspi_SetAuthIdentity(destination, text(source->User), text(source->Domain),
                                    text(source->Password)) >= 0;
    }
    std::memset(destination, 0, sizeof *destination);
    destination->Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    if (!copyUnits(&destination->User, source->User, source->UserLength) ||
        !copyUnits(&destination->Domain, source->Domain, source->DomainLength) ||
        !copyUnits(&destination->Password, source->Password, passwordUnits(source))) {
        sspi_FreeAuthIdentity(destination);
        destination->Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
        return FALSE;
    }
    destination->UserLength = destination->User ? source->UserLength : 0;
    destination->DomainLength = destination->Domain ? source->DomainLength : 0;
    destination->PasswordLength = destination->Password ? source->PasswordLength : 0;
    return TRUE;
}

void sspi_FreeAuthIdentity(SEC_WINNT_AUTH_IDENTITY* identity)
{
    if (!identity) return;
    wipeAndFree(identity->User, identity->UserLength);
    wipeAndFree(identity->Domain, identity->DomainLength);
    wipeAndFree(identity->Password, passwordUnits(identity));
    std::memset(identity, 0, sizeof *identity);
}

SEC_WINNT_AUTH_IDENTITY* credentials_record_new()
{
    return static_cast<SEC_WINNT_AUTH_IDENTITY*>(std::calloc(1, sizeof(SEC_WINNT_AUTH_IDENTITY)));
}

void credentials_record_free(SEC_WINNT_AUTH_IDENTITY* record)
{
    std::free(record); // its strings are the caller's
}

WCHAR* sspi_to_unicode(const char* text)
{
    WCHAR* out = nullptr;
    ULONG length = 0;
    if (!text || !convert(text, &out, &length)) return nullptr;
    return out;
}

SECURITY_STATUS sspi_nothing_to_do(PCtxtHandle)
{
    return SEC_E_OK;
}
