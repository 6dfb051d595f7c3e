#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/sspi/SspiPackages.h"

#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/WinString.h"

#include <cstdlib>
#include <cstring>
#include <string>

// A namespace of its own: every package names its table functions alike.
namespace ntlm_package {

const char kPackageName[] = "NTLM";

NtlmContext* contextOf(const SecHandle* handle)
{
    return static_cast<NtlmContext*>(sec_handle_get_context(handle));
}

SEC_WINNT_AUTH_IDENTITY* credentialsOf(const SecHandle* handle)
{
    return static_cast<SEC_WINNT_AUTH_IDENTITY*>(sec_handle_get_context(handle));
}

std::u16string netbiosName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameExA(ComputerNameNetBIOS, name, &size)) return u"";
    std::u16string wide;
    for (const char* p = name; *p; ++p)
        wide.push_back(char16_t(BYTE(*p)));
    return wide;
}

// A new context for the handle's credentials, stored in the new-context handle.
NtlmContext* createContext(PCredHandle credential, PCtxtHandle newContext, bool server, ULONG requirements)
{
    NtlmContext* context = ntlm_context_create();
    if (!context) return nullptr;
    context->protocol.server = server;
    context->protocol.confidentiality = requirements & ISC_REQ_CONFIDENTIALITY;
    const SEC_WINNT_AUTH_IDENTITY* identity = credentialsOf(credential);
    if (identity && !sspi_CopyAuthIdentity(&context->credentials.identity, identity)) {
        ntlm_context_free(context);
        return nullptr;
    }
    sec_handle_set_context(newContext, context);
    sec_handle_set_package(newContext, kPackageName);
    return context;
}

// The output token a step writes into: missing is a bad descriptor, no room too little memory.
SECURITY_STATUS outputToken(PSecBufferDesc output, SecBuffer** token)
{
    *token = sec_buffer_desc_find(output, SECBUFFER_TOKEN);
    if (!*token || !(*token)->pvBuffer) return SEC_E_INVALID_TOKEN;
    if ((*token)->cbBuffer == 0) return SEC_E_INSUFFICIENT_MEMORY;
    return SEC_E_OK;
}

SECURITY_STATUS initialize(PCredHandle credential, PCtxtHandle handle, const WCHAR* targetName, ULONG requirements,
                           PSecBufferDesc input, PCtxtHandle newContext, PSecBufferDesc output)
{
    NtlmContext* context = contextOf(handle);
    if (!context) {
        if (!newContext) return SEC_E_INVALID_HANDLE;
        context = createContext(credential, newContext, false, requirements);
        if (!context) return SEC_E_INSUFFICIENT_MEMORY;
        if (context->credentials.Workstation.empty()) context->credentials.Workstation = netbiosName();
        context->credentials.ServicePrincipalName = targetName ? targetName : u"";
    }
    SecBuffer* out = nullptr;
    if (input && context->protocol.state != NTLM_STATE_AUTHENTICATE) {
        SecBuffer* token = sec_buffer_desc_find(input, SECBUFFER_TOKEN);
        if (!token || !token->pvBuffer || token->cbBuffer == 0) return SEC_E_INVALID_TOKEN;
        if (context->protocol.state != NTLM_STATE_CHALLENGE) return SEC_E_OUT_OF_SEQUENCE;
        if (SecBuffer* bindings = sec_buffer_desc_find(input, SECBUFFER_CHANNEL_BINDINGS)) {
            // The application data must lie inside the caller's structure.
            SEC_CHANNEL_BINDINGS fixed{};
            if (!bindings->pvBuffer || bindings->cbBuffer < sizeof fixed) return SEC_E_INVALID_TOKEN;
            std::memcpy(&fixed, bindings->pvBuffer, sizeof fixed);
            if (fixed.dwApplicationDataOffset > bindings->cbBuffer ||
                fixed.cbApplicationDataLength > bindings->cbBuffer - fixed.dwApplicationDataOffset)
                return SEC_E_INVALID_TOKEN;
            const BYTE* bytes = static_cast<const BYTE*>(bindings->pvBuffer);
            context->targetInfo.Bindings.assign(bytes, bytes + bindings->cbBuffer);
        }
        // Where the AUTHENTICATE goes is checked first, so a call without room reads nothing.
        const SECURITY_STATUS room = outputToken(output, &out);
        if (room != SEC_E_OK) return room;
        const SECURITY_STATUS read = ntlm_read_challenge(context, token);
        if (read != SEC_I_CONTINUE_NEEDED) return read;
        if (context->protocol.state != NTLM_STATE_AUTHENTICATE) return SEC_E_OUT_OF_SEQUENCE;
        return ntlm_write_authenticate(context, out);
    }
    const SECURITY_STATUS room = outputToken(output, &out);
    if (room != SEC_E_OK) return room;
    if (context->protocol.state == NTLM_STATE_INITIAL) context->protocol.state = NTLM_STATE_NEGOTIATE;
    if (context->protocol.state != NTLM_STATE_NEGOTIATE) return SEC_E_OUT_OF_SEQUENCE;
    return ntlm_write_negotiate(context, out);
}

template <class Char>
SECURITY_STATUS acquireCredentials(Char*, Char*, ULONG credentialUse, void*, void* authData, SEC_GET_KEY_FN, void*,
                                   PCredHandle credential, PTimeStamp)
{
    if (credentialUse != SECPKG_CRED_INBOUND && credentialUse != SECPKG_CRED_OUTBOUND) return SEC_E_OK;
    if (!credential) return SEC_E_INVALID_HANDLE;
    SEC_WINNT_AUTH_IDENTITY* record = credentials_record_new();
    if (!record) return SEC_E_INSUFFICIENT_MEMORY;
    if (authData) *record = *static_cast<const SEC_WINNT_AUTH_IDENTITY*>(authData);
    sec_handle_set_context(credential, record);
    sec_handle_set_package(credential, kPackageName);
    return SEC_E_OK;
}

SECURITY_STATUS freeCredentials(PCredHandle credential)
{
    SEC_WINNT_AUTH_IDENTITY* record = credentialsOf(credential);
    if (!record) return SEC_E_INVALID_HANDLE;
    credentials_record_free(record);
    sec_handle_reset(credential);
    return SEC_E_OK;
}

SECURITY_STATUS queryCredentialsAttributes(PCredHandle, ULONG attribute, void*)
{
    return attribute == SECPKG_CRED_ATTR_NAMES ? SEC_E_OK : SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS initializeA(PCredHandle credential, PCtxtHandle context, SEC_CHAR* targetName, ULONG requirements,
                            ULONG, ULONG, PSecBufferDesc input, ULONG, PCtxtHandle newContext, PSecBufferDesc output,
                            ULONG*, PTimeStamp)
{
    WCHAR* wide = targetName ? sspi_to_unicode(targetName) : nullptr;
    if (targetName && !wide) return SEC_E_INSUFFICIENT_MEMORY;
    const SECURITY_STATUS status = initialize(credential, context, wide, requirements, input, newContext, output);
    std::free(wide);
    return status;
}

SECURITY_STATUS initializeW(PCredHandle credential, PCtxtHandle context, SEC_WCHAR* targetName, ULONG requirements,
                            ULONG, ULONG, PSecBufferDesc input, ULONG, PCtxtHandle newContext, PSecBufferDesc output,
                            ULONG*, PTimeStamp)
{
    return initialize(credential, context, targetName, requirements, input, newContext, output);
}

SECURITY_STATUS accept(PCredHandle credential, PCtxtHandle handle, PSecBufferDesc input, ULONG requirements, ULONG,
                       PCtxtHandle newContext, PSecBufferDesc output, ULONG*, PTimeStamp)
{
    NtlmContext* context = contextOf(handle);
    if (!context) {
        if (!newContext) return SEC_E_INVALID_HANDLE;
        context = createContext(credential, newContext, true, requirements);
        if (!context) return SEC_E_INSUFFICIENT_MEMORY;
        char name[256] = {};
        DWORD size = sizeof name;
        if (GetComputerNameExA(ComputerNameDnsHostname, name, &size)) CharUpperA(name);
        for (const char* p = name; *p; ++p)
            context->targetInfo.TargetName.push_back(char16_t(BYTE(*p)));
    }
    SecBuffer* token = sec_buffer_desc_find(input, SECBUFFER_TOKEN);
    if (!token || !token->pvBuffer || token->cbBuffer == 0) return SEC_E_INVALID_TOKEN;
    if (context->protocol.state == NTLM_STATE_INITIAL) {
        const SECURITY_STATUS read = ntlm_read_negotiate(context, token);
        if (read != SEC_I_CONTINUE_NEEDED) return read;
        SecBuffer* out = nullptr;
        const SECURITY_STATUS room = outputToken(output, &out);
        if (room != SEC_E_OK) return room;
        return ntlm_write_challenge(context, out);
    }
    if (context->protocol.state != NTLM_STATE_AUTHENTICATE) return SEC_E_OUT_OF_SEQUENCE;
    const SECURITY_STATUS status = ntlm_read_authenticate(context, token);
    if (output)
        for (ULONG i = 0; i < output->cBuffers && output->pBuffers; ++i)
            output->pBuffers[i].cbBuffer = 0;
    return status;
}

SECURITY_STATUS deleteContext(PCtxtHandle handle)
{
    NtlmContext* context = contextOf(handle);
    if (!context) return SEC_E_INVALID_HANDLE;
    ntlm_context_free(context);
    sec_handle_reset(handle);
    return SEC_E_OK;
}

SECURITY_STATUS queryContextAttributes(PCtxtHandle handle, ULONG attribute, void* buffer)
{
    if (!contextOf(handle)) return SEC_E_INVALID_HANDLE;
    if (!buffer) return SEC_E_INSUFFICIENT_MEMORY;
    if (attribute != SECPKG_ATTR_SIZES) return SEC_E_UNSUPPORTED_FUNCTION;
    auto* sizes = static_cast<SecPkgContext_Sizes*>(buffer);
    sizes->cbMaxToken = 2010;
    sizes->cbMaxSignature = 16;
    sizes->cbBlockSize = 0;
    sizes->cbSecurityTrailer = 16;
    return SEC_E_OK;
}

template <class Table> Table makeTable()
{
    Table t{};
    t.dwVersion = 1;
    t.QueryCredentialsAttributes = queryCredentialsAttributes;
    t.FreeCredentialsHandle = freeCredentials;
    t.AcceptSecurityContext = accept;
    t.DeleteSecurityContext = deleteContext;
    t.QueryContextAttributes = queryContextAttributes;
    t.ImpersonateSecurityContext = sspi_nothing_to_do;
    t.RevertSecurityContext = sspi_nothing_to_do;
    t.MakeSignature = ntlm_make_signature;
    t.VerifySignature = ntlm_verify_signature;
    t.EncryptMessage = ntlm_encrypt_message;
    t.DecryptMessage = ntlm_decrypt_message;
    return t;
}

SecurityFunctionTableA tableA()
{
    auto t = makeTable<SecurityFunctionTableA>();
    t.AcquireCredentialsHandle = acquireCredentials<SEC_CHAR>;
    t.InitializeSecurityContext = initializeA;
    return t;
}

SecurityFunctionTableW tableW()
{
    auto t = makeTable<SecurityFunctionTableW>();
    t.AcquireCredentialsHandle = acquireCredentials<SEC_WCHAR>;
    t.InitializeSecurityContext = initializeW;
    return t;
}

} // namespace ntlm_package

const SecurityFunctionTableA NTLM_SecurityFunctionTableA = ntlm_package::tableA();
const SecurityFunctionTableW NTLM_SecurityFunctionTableW = ntlm_package::tableW();
