#pragma once
// The stack's security support interface in the layout of the Windows one: handles that name
// their package, token and message buffers, identities, and the process-wide A (8-bit) and W
// (UTF-16) function tables, which find the package a call names and forward it. Three packages
// are registered: "NTLM", "CREDSSP" (wide name "CredSSP") and "Schannel".

#include "RDP/portability/WinTypes.h"

using SECURITY_STATUS = LONG;
using SEC_CHAR = char;
using SEC_WCHAR = WCHAR;

inline constexpr SECURITY_STATUS SEC_E_OK = 0;
inline constexpr SECURITY_STATUS SEC_I_CONTINUE_NEEDED = 0x00090312;
inline constexpr SECURITY_STATUS SEC_I_COMPLETE_NEEDED = 0x00090313;
inline constexpr SECURITY_STATUS SEC_I_COMPLETE_AND_CONTINUE = 0x00090314;
inline constexpr SECURITY_STATUS SEC_E_INSUFFICIENT_MEMORY = SECURITY_STATUS(0x80090300);
inline constexpr SECURITY_STATUS SEC_E_INVALID_HANDLE = SECURITY_STATUS(0x80090301);
inline constexpr SECURITY_STATUS SEC_E_UNSUPPORTED_FUNCTION = SECURITY_STATUS(0x80090302);
inline constexpr SECURITY_STATUS SEC_E_INTERNAL_ERROR = SECURITY_STATUS(0x80090304);
inline constexpr SECURITY_STATUS SEC_E_SECPKG_NOT_FOUND = SECURITY_STATUS(0x80090305);
inline constexpr SECURITY_STATUS SEC_E_INVALID_TOKEN = SECURITY_STATUS(0x80090308);
inline constexpr SECURITY_STATUS SEC_E_LOGON_DENIED = SECURITY_STATUS(0x8009030C);
inline constexpr SECURITY_STATUS SEC_E_MESSAGE_ALTERED = SECURITY_STATUS(0x8009030F);
inline constexpr SECURITY_STATUS SEC_E_OUT_OF_SEQUENCE = SECURITY_STATUS(0x80090310);

inline constexpr ULONG SECBUFFER_DATA = 1;
inline constexpr ULONG SECBUFFER_TOKEN = 2;
inline constexpr ULONG SECBUFFER_STREAM_TRAILER = 6;
inline constexpr ULONG SECBUFFER_STREAM_HEADER = 7;
inline constexpr ULONG SECBUFFER_CHANNEL_BINDINGS = 14;

inline constexpr ULONG SECPKG_CRED_INBOUND = 1;
inline constexpr ULONG SECPKG_CRED_OUTBOUND = 2;
inline constexpr ULONG SECPKG_ATTR_SIZES = 0;
inline constexpr ULONG SECPKG_CRED_ATTR_NAMES = 1;
inline constexpr ULONG SECPKG_ATTR_SUPPORTED_ALGS = 86;
inline constexpr ULONG SECPKG_ATTR_CIPHER_STRENGTHS = 87;
inline constexpr ULONG SECPKG_ATTR_SUPPORTED_PROTOCOLS = 88;

inline constexpr ULONG ISC_REQ_DELEGATE = 0x1;
inline constexpr ULONG ISC_REQ_MUTUAL_AUTH = 0x2;
inline constexpr ULONG ISC_REQ_REPLAY_DETECT = 0x4;
inline constexpr ULONG ISC_REQ_SEQUENCE_DETECT = 0x8;
inline constexpr ULONG ISC_REQ_CONFIDENTIALITY = 0x10;
inline constexpr ULONG ISC_REQ_USE_SESSION_KEY = 0x20;
inline constexpr ULONG ISC_REQ_USE_DCE_STYLE = 0x200;
inline constexpr ULONG ASC_REQ_CONFIDENTIALITY = 0x10;
inline constexpr ULONG SECURITY_NATIVE_DREP = 0x10;

inline constexpr ULONG SEC_WINNT_AUTH_IDENTITY_ANSI = 1;
inline constexpr ULONG SEC_WINNT_AUTH_IDENTITY_UNICODE = 2;

// Both words hold the bitwise complement of their pointer: the package's record below, its
// 8-bit name above. All ones is the invalid handle.
struct SecHandle {
    ULONG_PTR dwLower;
    ULONG_PTR dwUpper;
};
using CredHandle = SecHandle;
using CtxtHandle = SecHandle;
using PSecHandle = SecHandle*;
using PCredHandle = SecHandle*;
using PCtxtHandle = SecHandle*;

struct SECURITY_INTEGER {
    ULONG LowPart;
    LONG HighPart;
};
using TimeStamp = SECURITY_INTEGER;
using PTimeStamp = TimeStamp*;

struct SecBuffer {
    ULONG cbBuffer;
    ULONG BufferType;
    void* pvBuffer;
};
using PSecBuffer = SecBuffer*;

struct SecBufferDesc {
    ULONG ulVersion;
    ULONG cBuffers;
    SecBuffer* pBuffers;
};
using PSecBufferDesc = SecBufferDesc*;

// The caller's channel bindings: this fixed part, then its data at the offsets it names.
struct SEC_CHANNEL_BINDINGS {
    ULONG dwInitiatorAddrType;
    ULONG cbInitiatorLength;
    ULONG dwInitiatorOffset;
    ULONG dwAcceptorAddrType;
    ULONG cbAcceptorLength;
    ULONG dwAcceptorOffset;
    ULONG cbApplicationDataLength;
    ULONG dwApplicationDataOffset;
};
static_assert(sizeof(SEC_CHANNEL_BINDINGS) == 32);

// Channel bindings as the TLS layer hands them out: the structure with its data, and its length.
struct SecPkgContext_Bindings {
    ULONG BindingsLength;
    SEC_CHANNEL_BINDINGS* Bindings;
};

// Lengths in characters without the terminator. Identities the stack makes are UNICODE.
struct SEC_WINNT_AUTH_IDENTITY {
    WCHAR* User;
    ULONG UserLength;
    WCHAR* Domain;
    ULONG DomainLength;
    WCHAR* Password;
    ULONG PasswordLength;
    ULONG Flags;
};

// The restricted-administration marker: the password holds the 32 hexadecimal digits of an NT hash.
inline constexpr ULONG SSPI_PASSWORD_IS_NT_HASH = 2048;

struct SecPkgInfoA {
    ULONG fCapabilities;
    USHORT wVersion;
    USHORT wRPCID;
    ULONG cbMaxToken;
    SEC_CHAR* Name;
    SEC_CHAR* Comment;
};
struct SecPkgInfoW {
    ULONG fCapabilities;
    USHORT wVersion;
    USHORT wRPCID;
    ULONG cbMaxToken;
    SEC_WCHAR* Name;
    SEC_WCHAR* Comment;
};

struct SecPkgContext_Sizes {
    ULONG cbMaxToken;
    ULONG cbMaxSignature;
    ULONG cbBlockSize;
    ULONG cbSecurityTrailer;
};

using SEC_GET_KEY_FN = void (*)(void* arg, void* principal, ULONG keyVersion, void** key, SECURITY_STATUS* status);

// The function table, in the published slot order; an empty slot is an unsupported call.
template <class Char, class PkgInfo> struct SecurityFunctionTableT {
    ULONG dwVersion;
    SECURITY_STATUS (*EnumerateSecurityPackages)(ULONG* count, PkgInfo** packages);
    SECURITY_STATUS (*QueryCredentialsAttributes)(PCredHandle credential, ULONG attribute, void* buffer);
    SECURITY_STATUS (*AcquireCredentialsHandle)(Char* principal, Char* package, ULONG credentialUse, void* logonId,
                                                void* authData, SEC_GET_KEY_FN getKeyFn, void* getKeyArgument,
                                                PCredHandle credential, PTimeStamp expiry);
    SECURITY_STATUS (*FreeCredentialsHandle)(PCredHandle credential);
    void* Reserved2;
    SECURITY_STATUS (*InitializeSecurityContext)(PCredHandle credential, PCtxtHandle context, Char* targetName,
                                                 ULONG contextReq, ULONG reserved1, ULONG targetDataRep,
                                                 PSecBufferDesc input, ULONG reserved2, PCtxtHandle newContext,
                                                 PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry);
    SECURITY_STATUS (*AcceptSecurityContext)(PCredHandle credential, PCtxtHandle context, PSecBufferDesc input,
                                             ULONG contextReq, ULONG targetDataRep, PCtxtHandle newContext,
                                             PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry);
    SECURITY_STATUS (*CompleteAuthToken)(PCtxtHandle context, PSecBufferDesc token);
    SECURITY_STATUS (*DeleteSecurityContext)(PCtxtHandle context);
    SECURITY_STATUS (*ApplyControlToken)(PCtxtHandle context, PSecBufferDesc input);
    SECURITY_STATUS (*QueryContextAttributes)(PCtxtHandle context, ULONG attribute, void* buffer);
    SECURITY_STATUS (*ImpersonateSecurityContext)(PCtxtHandle context);
    SECURITY_STATUS (*RevertSecurityContext)(PCtxtHandle context);
    SECURITY_STATUS (*MakeSignature)(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence);
    SECURITY_STATUS (*VerifySignature)(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop);
    SECURITY_STATUS (*FreeContextBuffer)(void* buffer);
    SECURITY_STATUS (*QuerySecurityPackageInfo)(Char* packageName, PkgInfo** info);
    void* Reserved3;
    void* Reserved4;
    SECURITY_STATUS (*ExportSecurityContext)(PCtxtHandle context, ULONG flags, PSecBuffer packed, HANDLE* token);
    SECURITY_STATUS (*ImportSecurityContext)(Char* package, PSecBuffer packed, HANDLE token, PCtxtHandle context);
    void* AddCredentials;
    void* Reserved8;
    SECURITY_STATUS (*QuerySecurityContextToken)(PCtxtHandle context, HANDLE* token);
    SECURITY_STATUS (*EncryptMessage)(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence);
    SECURITY_STATUS (*DecryptMessage)(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop);
    SECURITY_STATUS (*SetContextAttributes)(PCtxtHandle context, ULONG attribute, void* buffer, ULONG size);
};
using SecurityFunctionTableA = SecurityFunctionTableT<SEC_CHAR, SecPkgInfoA>;
using SecurityFunctionTableW = SecurityFunctionTableT<SEC_WCHAR, SecPkgInfoW>;
using PSecurityFunctionTableA = SecurityFunctionTableA*;
using PSecurityFunctionTableW = SecurityFunctionTableW*;

// Once per process, and safe from several threads: OpenSSL's TLS library and the table of
// blocks handed to callers. The finish frees that table.
void sspi_GlobalInit();
void sspi_GlobalFinish();

PSecurityFunctionTableA InitSecurityInterfaceA();
PSecurityFunctionTableW InitSecurityInterfaceW();

// Handles.
SecHandle* sec_handle_new();
void sec_handle_reset(SecHandle* handle);
void sec_handle_set_context(SecHandle* handle, void* record);
void* sec_handle_get_context(const SecHandle* handle);
void sec_handle_set_package(SecHandle* handle, const char* name);
const char* sec_handle_get_package(const SecHandle* handle);
void sec_handle_free(SecHandle* handle);

// Buffers and identities. Identity strings are wiped before they are freed.
BOOL sspi_SecBufferAlloc(SecBuffer* buffer, ULONG size);
void sspi_SecBufferFree(SecBuffer* buffer);
SecBuffer* sec_buffer_desc_find(SecBufferDesc* descriptor, ULONG type);
// UTF-8 strings, each may be null. The password length in characters, or -1 when a string is
// not UTF-8 (the identity then holds nothing).
int sspi_SetAuthIdentity(SEC_WINNT_AUTH_IDENTITY* identity, const char* user, const char* domain,
                         const char* password);
// A deep copy. FALSE (the destination empty) when memory runs out.
BOOL sspi_CopyAuthIdentity(SEC_WINNT_AUTH_IDENTITY* destination, const SEC_WINNT_AUTH_IDENTITY* source);
// Wipes and frees the strings of an identity the stack made, and zeroes the record.
void sspi_FreeAuthIdentity(SEC_WINNT_AUTH_IDENTITY* identity);

// The generic entry points (the forms the process-wide tables hold).
SECURITY_STATUS EnumerateSecurityPackagesA(ULONG* count, SecPkgInfoA** packages);
SECURITY_STATUS EnumerateSecurityPackagesW(ULONG* count, SecPkgInfoW** packages);
SECURITY_STATUS QuerySecurityPackageInfoA(SEC_CHAR* name, SecPkgInfoA** info);
SECURITY_STATUS QuerySecurityPackageInfoW(SEC_WCHAR* name, SecPkgInfoW** info);
SECURITY_STATUS FreeContextBuffer(void* buffer);
SECURITY_STATUS AcquireCredentialsHandleA(SEC_CHAR* principal, SEC_CHAR* package, ULONG credentialUse,
                                          void* logonId, void* authData, SEC_GET_KEY_FN getKeyFn,
                                          void* getKeyArgument, PCredHandle credential, PTimeStamp expiry);
SECURITY_STATUS AcquireCredentialsHandleW(SEC_WCHAR* principal, SEC_WCHAR* package, ULONG credentialUse,
                                          void* logonId, void* authData, SEC_GET_KEY_FN getKeyFn,
                                          void* getKeyArgument, PCredHandle credential, PTimeStamp expiry);
SECURITY_STATUS FreeCredentialsHandle(PCredHandle credential);
SECURITY_STATUS QueryCredentialsAttributesA(PCredHandle credential, ULONG attribute, void* buffer);
SECURITY_STATUS QueryCredentialsAttributesW(PCredHandle credential, ULONG attribute, void* buffer);
SECURITY_STATUS InitializeSecurityContextA(PCredHandle credential, PCtxtHandle context, SEC_CHAR* targetName,
                                           ULONG contextReq, ULONG reserved1, ULONG targetDataRep,
                                           PSecBufferDesc input, ULONG reserved2, PCtxtHandle newContext,
                                           PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry);
SECURITY_STATUS InitializeSecurityContextW(PCredHandle credential, PCtxtHandle context, SEC_WCHAR* targetName,
                                           ULONG contextReq, ULONG reserved1, ULONG targetDataRep,
                                           PSecBufferDesc input, ULONG reserved2, PCtxtHandle newContext,
                                           PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry);
SECURITY_STATUS AcceptSecurityContext(PCredHandle credential, PCtxtHandle context, PSecBufferDesc input,
                                      ULONG contextReq, ULONG targetDataRep, PCtxtHandle newContext,
                                      PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry);
SECURITY_STATUS DeleteSecurityContext(PCtxtHandle context);
SECURITY_STATUS QueryContextAttributesA(PCtxtHandle context, ULONG attribute, void* buffer);
SECURITY_STATUS EncryptMessage(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence);
SECURITY_STATUS DecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop);
SECURITY_STATUS MakeSignature(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence);
SECURITY_STATUS VerifySignature(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop);
SECURITY_STATUS CompleteAuthToken(PCtxtHandle context, PSecBufferDesc token);
SECURITY_STATUS ApplyControlToken(PCtxtHandle context, PSecBufferDesc input);
SECURITY_STATUS ImpersonateSecurityContext(PCtxtHandle context);
SECURITY_STATUS RevertSecurityContext(PCtxtHandle context);
SECURITY_STATUS QuerySecurityContextToken(PCtxtHandle context, HANDLE* token);
SECURITY_STATUS ExportSecurityContext(PCtxtHandle context, ULONG flags, PSecBuffer packed, HANDLE* token);
SECURITY_STATUS ImportSecurityContextA(SEC_CHAR* package, PSecBuffer packed, HANDLE token, PCtxtHandle context);
SECURITY_STATUS ImportSecurityContextW(SEC_WCHAR* package, PSecBuffer packed, HANDLE token, PCtxtHandle context);
SECURITY_STATUS SetContextAttributesA(PCtxtHandle context, ULONG attribute, void* buffer, ULONG size);

// The number of slots of the context-buffer table and how many hold a block (for tests).
size_t sspi_ContextBufferSlots();
size_t sspi_ContextBufferUsed();
