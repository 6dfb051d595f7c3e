// The "CREDSSP" package: credentials and a placeholder context. NLA runs CredSSP itself over
// NTLM, so this package protects no message: its message calls are unsupported rather than
// answering success for work they did not do.

#include "RDP/portability/sspi/SspiPackages.h"

#include <cstdlib>

// A namespace of its own: every package names its table functions alike.
namespace credssp_package {

const char kPackageName[] = "CREDSSP";

SECURITY_STATUS acquireA(SEC_CHAR*, SEC_CHAR*, ULONG credentialUse, void*, void* authData, SEC_GET_KEY_FN, void*,
                         PCredHandle credential, PTimeStamp)
{
    if (credentialUse != SECPKG_CRED_OUTBOUND) return SEC_E_OK;
    if (!credential) return SEC_E_INVALID_HANDLE;
    SEC_WINNT_AUTH_IDENTITY* record = credentials_record_new();
    if (!record) return SEC_E_INSUFFICIENT_MEMORY;
    if (authData) *record = *static_cast<const SEC_WINNT_AUTH_IDENTITY*>(authData);
    sec_handle_set_context(credential, record);
    sec_handle_set_package(credential, kPackageName);
    return SEC_E_OK;
}

SECURITY_STATUS acquireW(SEC_WCHAR*, SEC_WCHAR*, ULONG, void*, void*, SEC_GET_KEY_FN, void*, PCredHandle, PTimeStamp)
{
    return SEC_E_OK;
}

SECURITY_STATUS freeCredentials(PCredHandle credential)
{
    auto* record = static_cast<SEC_WINNT_AUTH_IDENTITY*>(sec_handle_get_context(credential));
    if (!record) return SEC_E_INVALID_HANDLE;
    credentials_record_free(record);
    sec_handle_reset(credential);
    return SEC_E_OK;
}

SECURITY_STATUS initializeA(PCredHandle, PCtxtHandle context, SEC_CHAR*, ULONG, ULONG, ULONG, PSecBufferDesc, ULONG,
                            PCtxtHandle newContext, PSecBufferDesc, ULONG*, PTimeStamp)
{
    if (sec_handle_get_context(context)) return SEC_E_OK;
    if (!newContext) return SEC_E_INVALID_HANDLE;
    void* placeholder = std::calloc(1, 1);
    if (!placeholder) return SEC_E_INSUFFICIENT_MEMORY;
    sec_handle_set_context(newContext, placeholder);
    sec_handle_set_package(newContext, kPackageName);
    return SEC_E_OK;
}

SECURITY_STATUS initializeW(PCredHandle, PCtxtHandle, SEC_WCHAR*, ULONG, ULONG, ULONG, PSecBufferDesc, ULONG,
                            PCtxtHandle, PSecBufferDesc, ULONG*, PTimeStamp)
{
    return SEC_E_OK;
}

SECURITY_STATUS deleteContext(PCtxtHandle context)
{
    void* placeholder = sec_handle_get_context(context);
    if (!placeholder) return SEC_E_INVALID_HANDLE;
    std::free(placeholder);
    sec_handle_reset(context);
    return SEC_E_OK;
}

SECURITY_STATUS queryContextAttributes(PCtxtHandle context, ULONG, void* buffer)
{
    if (!sec_handle_get_context(context)) return SEC_E_INVALID_HANDLE;
    if (!buffer) return SEC_E_INSUFFICIENT_MEMORY;
    return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS queryCredentialsAttributesA(PCredHandle, ULONG attribute, void*)
{
    return attribute == SECPKG_CRED_ATTR_NAMES ? SEC_E_OK : SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS queryCredentialsAttributesW(PCredHandle, ULONG, void*)
{
    return SEC_E_OK;
}

SECURITY_STATUS protect(PCtxtHandle, ULONG, PSecBufferDesc, ULONG)
{
    return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS check(PCtxtHandle, PSecBufferDesc, ULONG, ULONG*)
{
    return SEC_E_UNSUPPORTED_FUNCTION;
}

template <class Table> Table makeTable()
{
    Table t{};
    t.dwVersion = 1;
    t.FreeCredentialsHandle = freeCredentials;
    t.DeleteSecurityContext = deleteContext;
    t.QueryContextAttributes = queryContextAttributes;
    t.MakeSignature = protect;
    t.VerifySignature = check;
    t.EncryptMessage = protect;
    t.DecryptMessage = check;
    return t;
}

SecurityFunctionTableA tableA()
{
    auto t = makeTable<SecurityFunctionTableA>();
    t.QueryCredentialsAttributes = queryCredentialsAttributesA;
    t.AcquireCredentialsHandle = acquireA;
    t.InitializeSecurityContext = initializeA;
    return t;
}

SecurityFunctionTableW tableW()
{
    auto t = makeTable<SecurityFunctionTableW>();
    t.QueryCredentialsAttributes = queryCredentialsAttributesW;
    t.AcquireCredentialsHandle = acquireW;
    t.InitializeSecurityContext = initializeW;
    return t;
}

} // namespace credssp_package

const SecurityFunctionTableA CREDSSP_SecurityFunctionTableA = credssp_package::tableA();
const SecurityFunctionTableW CREDSSP_SecurityFunctionTableW = credssp_package::tableW();
