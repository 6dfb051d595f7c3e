/*
 * Implements the credential and context calls of the Schannel package and gathers them into the
 * two function tables that Sspi.cpp dispatches through. Acquiring credentials puts a heap record
 * behind a handle. The first initialize or accept call builds a SchannelContext behind a second
 * handle, and later calls find that context again and pass their tokens to schannel_tls_step. The
 * server role takes its key and certificate paths from one locked, process-wide record, which must
 * be filled before a server context can be made.
 */
#include "RDP/portability/sspi/Schannel.h"
#include "RDP/portability/sspi/SchannelTls.h"
#include "RDP/portability/sspi/SspiPackages.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

// A namespace of its own: every package names its table functions alike.
namespace schannel_package {

// Stored in both kinds of handle. Sspi.cpp compares it exactly, case included, with its table
// names to find this package again.
const char kPackageName[] = "Schannel";

// The heap record behind a credentials handle: acquire makes it and freeCredentials deletes it.
// cred stays all zero for inbound use or when the caller passes no data.
struct SchannelCredentials {
    ULONG use = 0;
    SCHANNEL_CRED cred{};
};

// Holds paths, not file contents. Both strings are replaced under one lock, so a reader holding it
// gets a key and a certificate set by the same call.
struct ServerFiles {
    std::mutex lock;
    std::string key;
    std::string certificate;
};

ServerFiles& serverFiles()
{
    // Allocated once and not deleted, so it stays usable while other static objects are destroyed
    // at exit.
    static auto* files = new ServerFiles;
    return *files;
}

// Callers receive a pointer to this array, so it needs static storage, and the count reported with
// it must stay equal to its length.
const UINT kSupportedAlgorithms[15] = {0x660E, 0x6610, 0x6801, 0x6601, 0x6603, 0x8003, 0x8004, 0x800C,
                                         0x800D, 0x800E, 0x2400, 0xAA02, 0xAE06, 0x2200, 0x2203};

// Char only fits the string parameters to the narrow or wide slot. Neither string is read, so one
// body serves both tables.
template <class Char>
SECURITY_STATUS acquire(Char*, Char*, ULONG credentialUse, void*, void* authData, SEC_GET_KEY_FN, void*,
                        PCredHandle credential, PTimeStamp)
{
    if (credentialUse != SECPKG_CRED_INBOUND && credentialUse != SECPKG_CRED_OUTBOUND) return SEC_E_OK;
    if (!credential) return SEC_E_INVALID_HANDLE;
    auto* record = new (std::nothrow) SchannelCredentials;
    if (!record) return SEC_E_INSUFFICIENT_MEMORY;
    record->use = credentialUse;
    // Copies the full 80 bytes of SCHANNEL_CRED, so authData must point to at least that many.
    if (credentialUse == SECPKG_CRED_OUTBOUND && authData)
        std::memcpy(&record->cred, authData, sizeof record->cred);
    sec_handle_set_context(credential, record);
    sec_handle_set_package(credential, kPackageName);
    return SEC_E_OK;
}

SECURITY_STATUS freeCredentials(PCredHandle credential)
{
    auto* record = static_cast<SchannelCredentials*>(sec_handle_get_context(credential));
    if (!record) return SEC_E_INVALID_HANDLE;
    delete record;
    // Without the reset the handle would keep pointing at the deleted record, and a second free
    // would delete it twice.
    sec_handle_reset(credential);
    return SEC_E_OK;
}

// The answers are constants, so the handle is not consulted. The attribute alone decides which
// structure buffer is taken for.
SECURITY_STATUS queryCredentialsAttributes(PCredHandle, ULONG attribute, void* buffer)
{
    if (!buffer) return SEC_E_INSUFFICIENT_MEMORY;
    switch (attribute) {
    case SECPKG_ATTR_SUPPORTED_ALGS: {
        auto* algs = static_cast<SecPkgCred_SupportedAlgs*>(buffer);
        algs->cSupportedAlgs = 15;
        algs->palgSupportedAlgs = kSupportedAlgorithms;
        return SEC_E_OK;
    }
    case SECPKG_ATTR_CIPHER_STRENGTHS: {
        auto* strengths = static_cast<SecPkgCred_CipherStrengths*>(buffer);
        strengths->dwMinimumCipherStrength = 40;
        strengths->dwMaximumCipherStrength = 256;
        return SEC_E_OK;
    }
    case SECPKG_ATTR_SUPPORTED_PROTOCOLS:
        static_cast<SecPkgCred_SupportedProtocols*>(buffer)->grbitProtocol = 0xC00000F0;
        return SEC_E_OK;
    default:
        return SEC_E_UNSUPPORTED_FUNCTION;
    }
}

SchannelContext* contextOf(PCtxtHandle handle)
{
    return static_cast<SchannelContext*>(sec_handle_get_context(handle));
}

// Leaves a context in newContext that has no TLS objects yet; the caller must run a setup function
// next, or drop it.
SchannelContext* createContext(PCredHandle credential, PCtxtHandle newContext, bool server)
{
    auto* context = new (std::nothrow) SchannelContext;
    if (!context) return nullptr;
    context->server = server;
    // The context keeps its own copy, so it does not depend on the credentials record staying
    // alive.
    if (auto* record = static_cast<SchannelCredentials*>(sec_handle_get_context(credential)))
        context->cred = record->cred;
    sec_handle_set_context(newContext, context);
    sec_handle_set_package(newContext, kPackageName);
    return context;
}

void dropContext(PCtxtHandle handle, SchannelContext* context)
{
    delete context;
    sec_handle_reset(handle);
}

// A handle without a context marks the first call, which builds one in newContext. If the step
// itself then fails, the context stays there and the caller has to delete it.
SECURITY_STATUS initialize(PCredHandle credential, PCtxtHandle handle, PSecBufferDesc input, PCtxtHandle newContext,
                           PSecBufferDesc output)
{
    SchannelContext* context = contextOf(handle);
    if (!context) {
        if (!newContext) return SEC_E_INVALID_HANDLE;
        context = createContext(credential, newContext, false);
        if (!context) return SEC_E_INSUFFICIENT_MEMORY;
        if (!schannel_tls_setup_client(context)) {
            // Deletes the half-built context and resets the handle, so the caller is not left with
            // a pointer to freed memory.
            dropContext(newContext, context);
            return SEC_E_INTERNAL_ERROR;
        }
    }
    return schannel_tls_step(context, input, output);
}

SECURITY_STATUS initializeA(PCredHandle credential, PCtxtHandle context, SEC_CHAR*, ULONG, ULONG, ULONG,
                            PSecBufferDesc input, ULONG, PCtxtHandle newContext, PSecBufferDesc output, ULONG*,
                            PTimeStamp)
{
    return initialize(credential, context, input, newContext, output);
}

SECURITY_STATUS initializeW(PCredHandle credential, PCtxtHandle context, SEC_WCHAR*, ULONG, ULONG, ULONG,
                            PSecBufferDesc input, ULONG, PCtxtHandle newContext, PSecBufferDesc output, ULONG*,
                            PTimeStamp)
{
    return initialize(credential, context, input, newContext, output);
}

SECURITY_STATUS accept(PCredHandle credential, PCtxtHandle handle, PSecBufferDesc input, ULONG, ULONG,
                       PCtxtHandle newContext, PSecBufferDesc output, ULONG*, PTimeStamp)
{
    SchannelContext* context = contextOf(handle);
    if (!context) {
        std::string key, certificate;
        {
            // Copies both paths under the lock and releases it before OpenSSL reads the files, so
            // slow disk access does not block schannel_set_server_files.
            ServerFiles& files = serverFiles();
            std::lock_guard guard(files.lock);
            key = files.key;
            certificate = files.certificate;
        }
        // Checked before anything is created, so a refusal leaves newContext untouched. A context
        // that already exists no longer needs the paths.
        if (key.empty() || certificate.empty()) return SEC_E_UNSUPPORTED_FUNCTION;
        if (!newContext) return SEC_E_INVALID_HANDLE;
        context = createContext(credential, newContext, true);
        if (!context) return SEC_E_INSUFFICIENT_MEMORY;
        if (!schannel_tls_setup_server(context, key.c_str(), certificate.c_str())) {
            dropContext(newContext, context);
            return SEC_E_INTERNAL_ERROR;
        }
    }
    // Comes after the creation on purpose of order: a first call without input still leaves a
    // context in newContext, and the next call can continue with it.
    if (!input) return SEC_E_INVALID_TOKEN;
    return schannel_tls_step(context, input, output);
}

SECURITY_STATUS deleteContext(PCtxtHandle handle)
{
    SchannelContext* context = contextOf(handle);
    if (!context) return SEC_E_INVALID_HANDLE;
    dropContext(handle, context);
    return SEC_E_OK;
}

SECURITY_STATUS queryContextAttributes(PCtxtHandle handle, ULONG attribute, void* buffer)
{
    if (!contextOf(handle)) return SEC_E_INVALID_HANDLE;
    if (!buffer) return SEC_E_INSUFFICIENT_MEMORY;
    if (attribute != SECPKG_ATTR_SIZES) return SEC_E_UNSUPPORTED_FUNCTION;
    auto* sizes = static_cast<SecPkgContext_Sizes*>(buffer);
    // Equals both the largest chunk one handshake step writes and the maxToken listed for this
    // package, so a buffer of this size takes any single output token.
    sizes->cbMaxToken = 24576;
    sizes->cbMaxSignature = 16;
    sizes->cbBlockSize = 0;
    sizes->cbSecurityTrailer = 16;
    return SEC_E_OK;
}

// Records made here would never reach the peer, and a record made and dropped breaks the
// connection's sequence: the descriptor is checked and nothing is written.
SECURITY_STATUS encrypt(PCtxtHandle handle, ULONG, PSecBufferDesc message, ULONG)
{
    if (!contextOf(handle)) return SEC_E_INVALID_HANDLE;
    if (!sec_buffer_desc_find(message, SECBUFFER_STREAM_HEADER) || !sec_buffer_desc_find(message, SECBUFFER_DATA) ||
        !sec_buffer_desc_find(message, SECBUFFER_STREAM_TRAILER))
        return SEC_E_INVALID_TOKEN;
    return SEC_E_UNSUPPORTED_FUNCTION;
}

// Fills both the verify and the decrypt slot, which share this signature.
SECURITY_STATUS unsupportedCheck(PCtxtHandle, PSecBufferDesc, ULONG, ULONG*)
{
    return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS unsupportedSign(PCtxtHandle, ULONG, PSecBufferDesc, ULONG)
{
    return SEC_E_UNSUPPORTED_FUNCTION;
}

// Sets the slots whose signatures are the same in both widths. Those with string parameters are
// added by tableA and tableW, and a slot left null makes the dispatcher answer
// SEC_E_UNSUPPORTED_FUNCTION.
template <class Table> Table makeTable()
{
    Table t{};
    t.dwVersion = 1;
    t.QueryCredentialsAttributes = queryCredentialsAttributes;
    t.FreeCredentialsHandle = freeCredentials;
    t.AcceptSecurityContext = accept;
    t.DeleteSecurityContext = deleteContext;
    t.QueryContextAttributes = queryContextAttributes;
    t.MakeSignature = unsupportedSign;
    t.VerifySignature = unsupportedCheck;
    t.EncryptMessage = encrypt;
    t.DecryptMessage = unsupportedCheck;
    return t;
}

SecurityFunctionTableA tableA()
{
    auto t = makeTable<SecurityFunctionTableA>();
    t.AcquireCredentialsHandle = acquire<SEC_CHAR>;
    t.InitializeSecurityContext = initializeA;
    return t;
}

SecurityFunctionTableW tableW()
{
    auto t = makeTable<SecurityFunctionTableW>();
    t.AcquireCredentialsHandle = acquire<SEC_WCHAR>;
    t.InitializeSecurityContext = initializeW;
    return t;
}

} // namespace schannel_package

// Affects only server contexts made afterwards, since accept reads the paths when it creates one.
void schannel_set_server_files(const char* keyPath, const char* certificatePath)
{
    schannel_package::ServerFiles& files = schannel_package::serverFiles();
    std::lock_guard guard(files.lock);
    files.key = keyPath ? keyPath : "";
    files.certificate = certificatePath ? certificatePath : "";
}

// Filled during static initialisation; Sspi.cpp keeps only the addresses of these two objects.
const SecurityFunctionTableA SCHANNEL_SecurityFunctionTableA = schannel_package::tableA();
const SecurityFunctionTableW SCHANNEL_SecurityFunctionTableW = schannel_package::tableW();
