/*
 * Provides the public security calls and routes them to the NTLM, CREDSSP or Schannel function
 * table. Acquiring credentials picks the table by the package name the caller gives; later
 * forwarded calls read the name stored in the handle, so a handle must have been filled by a
 * package first. Package descriptions are answered here from a constant list, as heap blocks
 * recorded in one locked, process-wide registry. FreeContextBuffer needs that record to know how
 * to release a block.
 */
#include "RDP/portability/sspi/Sspi.h"
#include "RDP/portability/sspi/SspiPackages.h"

#include <openssl/ssl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The constant source of a package description. Its strings are narrow; fillInfo duplicates them
// in the width the caller asked for.
struct PackageInfo {
    ULONG capabilities;
    USHORT version;
    USHORT rpcId;
    ULONG maxToken;
    const char* name;
    const char* comment;
};

const PackageInfo kPackages[] = {
    {0x00082B37, 1, 0x000A, 2888, "NTLM", "NTLM Security Package"},
    {0x00110733, 1, 0xFFFF, 37032, "CREDSSP", "Microsoft CredSSP Security Provider"},
    {0x000107B3, 1, 0x000E, 24576, "Schannel", "Schannel Security Package"},
};
// Must equal the number of rows in kPackages. It sizes the list in enumeratePackages and also
// tells FreeContextBuffer how many entries hold strings, since the list does not carry its own
// length.
constexpr ULONG kPackageCount = 3;

// Ties a package name to its function table. The wide twin below exists because the two table
// types differ.
struct NamedTableA {
    const char* name;
    const SecurityFunctionTableA* table;
};
struct NamedTableW {
    const char16_t* name;
    const SecurityFunctionTableW* table;
};

// Holds addresses only, so it does not matter whether the tables themselves have been filled yet
// when this array is set up.
const NamedTableA kTablesA[] = {
    {"NTLM", &NTLM_SecurityFunctionTableA},
    {"CREDSSP", &CREDSSP_SecurityFunctionTableA},
    {"Schannel", &SCHANNEL_SecurityFunctionTableA},
};
const NamedTableW kTablesW[] = {
    {u"NTLM", &NTLM_SecurityFunctionTableW},
    {u"CredSSP", &CREDSSP_SecurityFunctionTableW},
    {u"Schannel", &SCHANNEL_SecurityFunctionTableW},
};

// The comparison is exact and case-sensitive. A null or unknown name gives null, which the callers
// turn into SEC_E_SECPKG_NOT_FOUND.
const SecurityFunctionTableA* tableA(const char* name)
{
    if (!name) return nullptr;
    for (const NamedTableA& entry : kTablesA)
        if (std::strcmp(entry.name, name) == 0) return entry.table;
    return nullptr;
}

const SecurityFunctionTableW* tableW(const char16_t* name)
{
    if (!name) return nullptr;
    // The string views compare the characters rather than the pointers, and both strings must end
    // in a zero.
    for (const NamedTableW& entry : kTablesW)
        if (std::u16string_view(entry.name) == std::u16string_view(name)) return entry.table;
    return nullptr;
}

// The blocks handed to callers, so FreeContextBuffer knows how each was made.
constexpr int kAllocatorPackageList = 1;
// The two kinds only have to differ from each other and from 0, which stands for a block without a
// record.
constexpr int kAllocatorPackageInfo = 18;
// One slot of the registry. A null block marks the slot as free for reuse.
struct ContextBuffer {
    void* block = nullptr;
    int allocator = 0;
};

// lock guards both other members; every function that touches them takes it first.
struct Global {
    std::mutex lock;
    bool initialised = false;
    std::vector<ContextBuffer> buffers;
};

Global& global()
{
    // Created on first use and not deleted, so blocks can still be recorded or released while
    // static objects are being destroyed.
    static auto* state = new Global;
    return *state;
}

// Takes the first free slot, or doubles the registry when all are in use: a fifth block on top of
// 4 used slots grows it to 8 and lands at index 4.
bool recordBlock(void* block, int allocator)
{
    Global& g = global();
    std::lock_guard guard(g.lock);
    // Covers use before sspi_GlobalInit or after sspi_GlobalFinish. Doubling an empty vector would
    // leave it empty, and the write at index 0 would fall outside it.
    if (g.buffers.empty()) g.buffers.resize(4);
    for (ContextBuffer& slot : g.buffers) {
        if (!slot.block) {
            slot = {block, allocator};
            return true;
        }
    }
    const size_t used = g.buffers.size();
    g.buffers.resize(used * 2);
    g.buffers[used] = {block, allocator};
    return true;
}

// Accepts null strings, as free does, but leaves the pointers as they were, so the entry must be
// discarded or freed right after.
template <class Info> void freeInfoStrings(Info* info)
{
    std::free(info->Name);
    std::free(info->Comment);
}

// The unnamed second parameter only selects the overload by the type of the string field, so
// fillInfo can be written once for both widths.
char* duplicate(const char* text, char*)
{
    return strdup(text);
}

WCHAR* duplicate(const char* text, WCHAR*)
{
    return sspi_to_unicode(text);
}

// Expects a zeroed entry. It either fills both strings or frees whichever one was made and returns
// false, so a caller must not free the strings of an entry that failed.
template <class Info> bool fillInfo(Info* info, const PackageInfo& from)
{
    info->fCapabilities = from.capabilities;
    info->wVersion = from.version;
    info->wRPCID = from.rpcId;
    info->cbMaxToken = from.maxToken;
    info->Name = duplicate(from.name, info->Name);
    info->Comment = duplicate(from.comment, info->Comment);
    if (info->Name && info->Comment) return true;
    freeInfoStrings(info);
    return false;
}

// The caller's count and pointer are written only on success; after an error they hold what they
// held before.
template <class Info> SECURITY_STATUS enumeratePackages(ULONG* count, Info** packages)
{
    if (!count || !packages) return SEC_E_INSUFFICIENT_MEMORY;
    auto* list = static_cast<Info*>(std::calloc(kPackageCount, sizeof(Info)));
    if (!list) return SEC_E_INSUFFICIENT_MEMORY;
    for (ULONG i = 0; i < kPackageCount; ++i) {
        if (!fillInfo(&list[i], kPackages[i])) {
            // Undoes the entries before the failing one. If entry 2 fails, the strings of 0 and 1
            // are freed here, while fillInfo has already dealt with those of 2.
            for (ULONG j = 0; j < i; ++j)
                freeInfoStrings(&list[j]);
            std::free(list);
            return SEC_E_INSUFFICIENT_MEMORY;
        }
    }
    // Without this record FreeContextBuffer would not recognise the list and would leave it
    // allocated.
    recordBlock(list, kAllocatorPackageList);
    *count = kPackageCount;
    *packages = list;
    return SEC_E_OK;
}

// The output pointer is cleared before the lookup result is checked, so after an unknown name or a
// failed allocation the caller holds null and not a stale pointer.
template <class Info> SECURITY_STATUS queryPackage(const PackageInfo* found, Info** info)
{
    if (!info) return SEC_E_INSUFFICIENT_MEMORY;
    *info = nullptr;
    if (!found) return SEC_E_SECPKG_NOT_FOUND;
    auto* copy = static_cast<Info*>(std::calloc(1, sizeof(Info)));
    if (!copy) return SEC_E_INSUFFICIENT_MEMORY;
    if (!fillInfo(copy, *found)) {
        std::free(copy);
        return SEC_E_INSUFFICIENT_MEMORY;
    }
    // Recorded under a different kind than a list, because this block has one entry and freeing it
    // must not walk over kPackageCount of them.
    recordBlock(copy, kAllocatorPackageInfo);
    *info = copy;
    return SEC_E_OK;
}

// The package a handle names, in the table of the caller's width.
SECURITY_STATUS findA(const SecHandle* handle, const SecurityFunctionTableA** table)
{
    const char* name = sec_handle_get_package(handle);
    // A handle that names no package is answered with SEC_E_INVALID_HANDLE, while a name that
    // matches no table gives SEC_E_SECPKG_NOT_FOUND.
    if (!name) return SEC_E_INVALID_HANDLE;
    *table = tableA(name);
    return *table ? SEC_E_OK : SEC_E_SECPKG_NOT_FOUND;
}

// The handle keeps its package name in narrow form, so it is converted for the wide lookup. If the
// conversion yields null, tableW answers null as well and the result is SEC_E_SECPKG_NOT_FOUND.
SECURITY_STATUS findW(const SecHandle* handle, const SecurityFunctionTableW** table)
{
    const char* name = sec_handle_get_package(handle);
    if (!name) return SEC_E_INVALID_HANDLE;
    WCHAR* wide = sspi_to_unicode(name);
    *table = tableW(wide);
    // The converted name can go at once, because the table found points to static data and not
    // into this string.
    std::free(wide);
    return *table ? SEC_E_OK : SEC_E_SECPKG_NOT_FOUND;
}

// Forwards a handle-based call to the slot of the package the handle names.
#define SSPI_FORWARD(find, Table, handle, slot, ...)                                                         \
    do {                                                                                                     \
        const Table* table = nullptr;                                                                        \
        const SECURITY_STATUS found = find(handle, &table);                                                  \
        if (found != SEC_E_OK) return found;                                                                 \
        if (!table->slot) return SEC_E_UNSUPPORTED_FUNCTION;                                                 \
        return table->slot(__VA_ARGS__);                                                                     \
    } while (0)

// Gives the wide table its own path through findW. SSPI_FORWARD returns from the enclosing
// function on every path, so no statement placed after it would run.
SECURITY_STATUS queryContextAttributesW(PCtxtHandle context, ULONG attribute, void* buffer)
{
    SSPI_FORWARD(findW, SecurityFunctionTableW, context, QueryContextAttributes, context, attribute, buffer);
}

SECURITY_STATUS queryCredentialsAttributesW(PCredHandle credential, ULONG attribute, void* buffer)
{
    return QueryCredentialsAttributesW(credential, attribute, buffer);
}

// The slots hold the dispatching functions of this file, not those of one package, so a single
// table serves handles of all packages.
SecurityFunctionTableA tableOfA()
{
    SecurityFunctionTableA t{};
    t.dwVersion = 1;
    t.EnumerateSecurityPackages = EnumerateSecurityPackagesA;
    t.QueryCredentialsAttributes = QueryCredentialsAttributesA;
    t.AcquireCredentialsHandle = AcquireCredentialsHandleA;
    t.FreeCredentialsHandle = FreeCredentialsHandle;
    t.InitializeSecurityContext = InitializeSecurityContextA;
    t.AcceptSecurityContext = AcceptSecurityContext;
    t.CompleteAuthToken = CompleteAuthToken;
    t.DeleteSecurityContext = DeleteSecurityContext;
    t.ApplyControlToken = ApplyControlToken;
    t.QueryContextAttributes = QueryContextAttributesA;
    t.ImpersonateSecurityContext = ImpersonateSecurityContext;
    t.RevertSecurityContext = RevertSecurityContext;
    t.MakeSignature = MakeSignature;
    t.VerifySignature = VerifySignature;
    t.FreeContextBuffer = FreeContextBuffer;
    t.QuerySecurityPackageInfo = QuerySecurityPackageInfoA;
    t.ExportSecurityContext = ExportSecurityContext;
    t.ImportSecurityContext = ImportSecurityContextA;
    t.QuerySecurityContextToken = QuerySecurityContextToken;
    t.EncryptMessage = EncryptMessage;
    t.DecryptMessage = DecryptMessage;
    t.SetContextAttributes = SetContextAttributesA;
    return t;
}

// Calls without string parameters use the same functions as in the narrow table. They can look the
// package up through findA, since the name in the handle is narrow whichever table the caller
// uses.
SecurityFunctionTableW tableOfW()
{
    SecurityFunctionTableW t{};
    t.dwVersion = 1;
    t.EnumerateSecurityPackages = EnumerateSecurityPackagesW;
    t.QueryCredentialsAttributes = queryCredentialsAttributesW;
    t.AcquireCredentialsHandle = AcquireCredentialsHandleW;
    t.FreeCredentialsHandle = FreeCredentialsHandle;
    t.InitializeSecurityContext = InitializeSecurityContextW;
    t.AcceptSecurityContext = AcceptSecurityContext;
    t.CompleteAuthToken = CompleteAuthToken;
    t.DeleteSecurityContext = DeleteSecurityContext;
    t.ApplyControlToken = ApplyControlToken;
    t.QueryContextAttributes = queryContextAttributesW;
    t.ImpersonateSecurityContext = ImpersonateSecurityContext;
    t.RevertSecurityContext = RevertSecurityContext;
    t.MakeSignature = MakeSignature;
    t.VerifySignature = VerifySignature;
    t.FreeContextBuffer = FreeContextBuffer;
    t.QuerySecurityPackageInfo = QuerySecurityPackageInfoW;
    t.ExportSecurityContext = ExportSecurityContext;
    t.ImportSecurityContext = ImportSecurityContextW;
    t.QuerySecurityContextToken = QuerySecurityContextToken;
    t.EncryptMessage = EncryptMessage;
    t.DecryptMessage = DecryptMessage;
    t.SetContextAttributes = SetContextAttributesA;
    return t;
}

} // namespace

void sspi_GlobalInit()
{
    Global& g = global();
    std::lock_guard guard(g.lock);
    // Makes repeated calls harmless. Without it, a second call would wipe the slots and lose the
    // records of blocks that callers still hold.
    if (g.initialised) return;
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    g.buffers.assign(4, ContextBuffer{});
    g.initialised = true;
}

void sspi_GlobalFinish()
{
    Global& g = global();
    std::lock_guard guard(g.lock);
    g.buffers.clear();
    // Lets a later sspi_GlobalInit set up fresh slots again.
    g.initialised = false;
}

// The table is built at the first call, and every caller gets a pointer to the same static object,
// which must not be freed.
PSecurityFunctionTableA InitSecurityInterfaceA()
{
    static SecurityFunctionTableA table = tableOfA();
    return &table;
}

PSecurityFunctionTableW InitSecurityInterfaceW()
{
    static SecurityFunctionTableW table = tableOfW();
    return &table;
}

// Counts free slots as well as used ones: 4 after sspi_GlobalInit, and 8 once a fifth block is
// held at the same time.
size_t sspi_ContextBufferSlots()
{
    std::lock_guard guard(global().lock);
    return global().buffers.size();
}

// Counts the blocks handed out and not yet released, by adding 1 for each slot whose block is set.
size_t sspi_ContextBufferUsed()
{
    std::lock_guard guard(global().lock);
    size_t used = 0;
    for (const ContextBuffer& slot : global().buffers)
        used += slot.block != nullptr;
    return used;
}

SECURITY_STATUS EnumerateSecurityPackagesA(ULONG* count, SecPkgInfoA** packages)
{
    return enumeratePackages(count, packages);
}

SECURITY_STATUS EnumerateSecurityPackagesW(ULONG* count, SecPkgInfoW** packages)
{
    return enumeratePackages(count, packages);
}

// A null name matches nothing and ends as SEC_E_SECPKG_NOT_FOUND. found points into kPackages, and
// queryPackage makes the copy that the caller owns.
SECURITY_STATUS QuerySecurityPackageInfoA(SEC_CHAR* name, SecPkgInfoA** info)
{
    const PackageInfo* found = nullptr;
    for (const PackageInfo& package : kPackages)
        if (name && std::strcmp(package.name, name) == 0) found = &package;
    return queryPackage(found, info);
}

SECURITY_STATUS QuerySecurityPackageInfoW(SEC_WCHAR* name, SecPkgInfoW** info)
{
    const PackageInfo* found = nullptr;
    for (const PackageInfo& package : kPackages) {
        // Each listed name is converted, compared and freed within one pass. found refers to the
        // constant row, so it stays valid after the free.
        WCHAR* wide = sspi_to_unicode(package.name);
        if (name && wide && std::u16string_view(wide) == std::u16string_view(name)) found = &package;
        std::free(wide);
    }
    return queryPackage(found, info);
}

// Looks the block up by address and releases it according to its recorded kind. A pointer with no
// record is not touched, yet the answer is still SEC_E_OK.
SECURITY_STATUS FreeContextBuffer(void* buffer)
{
    // Needed before the search, since a free slot also has a null block and would match.
    if (!buffer) return SEC_E_INVALID_HANDLE;
    int allocator = 0;
    {
        Global& g = global();
        std::lock_guard guard(g.lock);
        for (ContextBuffer& slot : g.buffers) {
            if (slot.block == buffer) {
                allocator = slot.allocator;
                // Clearing the slot under the lock means that only one of two threads releasing
                // the same block finds the record. The memory itself is freed after the lock is
                // released.
                slot = ContextBuffer{};
                break;
            }
        }
    }
    // Both widths of info have the same layout up to their string pointers, which are freed alike.
    if (allocator == kAllocatorPackageList) {
        auto* list = static_cast<SecPkgInfoA*>(buffer);
        for (ULONG i = 0; i < kPackageCount; ++i)
            freeInfoStrings(&list[i]);
        std::free(list);
    } else if (allocator == kAllocatorPackageInfo) {
        freeInfoStrings(static_cast<SecPkgInfoA*>(buffer));
        std::free(buffer);
    }
    return SEC_E_OK;
}

// There is no filled handle to read a package from yet, so the table comes from the caller's
// package name. The package then fills the handle that later calls are routed by.
SECURITY_STATUS AcquireCredentialsHandleA(SEC_CHAR* principal, SEC_CHAR* package, ULONG credentialUse,
                                          void* logonId, void* authData, SEC_GET_KEY_FN getKeyFn,
                                          void* getKeyArgument, PCredHandle credential, PTimeStamp expiry)
{
    const SecurityFunctionTableA* table = tableA(package);
    if (!table) return SEC_E_SECPKG_NOT_FOUND;
    if (!table->AcquireCredentialsHandle) return SEC_E_UNSUPPORTED_FUNCTION;
    return table->AcquireCredentialsHandle(principal, package, credentialUse, logonId, authData, getKeyFn,
                                           getKeyArgument, credential, expiry);
}

SECURITY_STATUS AcquireCredentialsHandleW(SEC_WCHAR* principal, SEC_WCHAR* package, ULONG credentialUse,
                                          void* logonId, void* authData, SEC_GET_KEY_FN getKeyFn,
                                          void* getKeyArgument, PCredHandle credential, PTimeStamp expiry)
{
    const SecurityFunctionTableW* table = tableW(package);
    if (!table) return SEC_E_SECPKG_NOT_FOUND;
    if (!table->AcquireCredentialsHandle) return SEC_E_UNSUPPORTED_FUNCTION;
    return table->AcquireCredentialsHandle(principal, package, credentialUse, logonId, authData, getKeyFn,
                                           getKeyArgument, credential, expiry);
}

SECURITY_STATUS FreeCredentialsHandle(PCredHandle credential)
{
    // The table is found before the package resets the handle, and nothing reads the handle
    // afterwards.
    SSPI_FORWARD(findA, SecurityFunctionTableA, credential, FreeCredentialsHandle, credential);
}

SECURITY_STATUS QueryCredentialsAttributesA(PCredHandle credential, ULONG attribute, void* buffer)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, credential, QueryCredentialsAttributes, credential, attribute,
                 buffer);
}

SECURITY_STATUS QueryCredentialsAttributesW(PCredHandle credential, ULONG attribute, void* buffer)
{
    SSPI_FORWARD(findW, SecurityFunctionTableW, credential, QueryCredentialsAttributes, credential, attribute,
                 buffer);
}

// Routed by the credentials handle and not by the context, because on the first call of a
// handshake there is no context yet.
SECURITY_STATUS InitializeSecurityContextA(PCredHandle credential, PCtxtHandle context, SEC_CHAR* targetName,
                                           ULONG contextReq, ULONG reserved1, ULONG targetDataRep,
                                           PSecBufferDesc input, ULONG reserved2, PCtxtHandle newContext,
                                           PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, credential, InitializeSecurityContext, credential, context,
                 targetName, contextReq, reserved1, targetDataRep, input, reserved2, newContext, output,
                 contextAttributes, expiry);
}

SECURITY_STATUS InitializeSecurityContextW(PCredHandle credential, PCtxtHandle context, SEC_WCHAR* targetName,
                                           ULONG contextReq, ULONG reserved1, ULONG targetDataRep,
                                           PSecBufferDesc input, ULONG reserved2, PCtxtHandle newContext,
                                           PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry)
{
    SSPI_FORWARD(findW, SecurityFunctionTableW, credential, InitializeSecurityContext, credential, context,
                 targetName, contextReq, reserved1, targetDataRep, input, reserved2, newContext, output,
                 contextAttributes, expiry);
}

// Has no string parameters, so this one function fills the slot in both tables. As with the client
// call, the credentials choose the package.
SECURITY_STATUS AcceptSecurityContext(PCredHandle credential, PCtxtHandle context, PSecBufferDesc input,
                                      ULONG contextReq, ULONG targetDataRep, PCtxtHandle newContext,
                                      PSecBufferDesc output, ULONG* contextAttributes, PTimeStamp expiry)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, credential, AcceptSecurityContext, credential, context, input,
                 contextReq, targetDataRep, newContext, output, contextAttributes, expiry);
}

// Routed by the context's own package name, so the credentials are not needed to delete a context.
SECURITY_STATUS DeleteSecurityContext(PCtxtHandle context)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, DeleteSecurityContext, context);
}

SECURITY_STATUS QueryContextAttributesA(PCtxtHandle context, ULONG attribute, void* buffer)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, QueryContextAttributes, context, attribute, buffer);
}

SECURITY_STATUS EncryptMessage(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, EncryptMessage, context, qop, message, sequence);
}

// sequence comes before qop here, the reverse of EncryptMessage, and qop is a pointer for a
// result. VerifySignature follows the same order.
SECURITY_STATUS DecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, DecryptMessage, context, message, sequence, qop);
}

SECURITY_STATUS MakeSignature(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG sequence)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, MakeSignature, context, qop, message, sequence);
}

SECURITY_STATUS VerifySignature(PCtxtHandle context, PSecBufferDesc message, ULONG sequence, ULONG* qop)
{
    SSPI_FORWARD(findA, SecurityFunctionTableA, context, VerifySignature, context, message, sequence, qop);
}

// Answered here without looking up a package, so the handle is not read and the result does not
// depend on it.
SECURITY_STATUS CompleteAuthToken(PCtxtHandle, PSecBufferDesc)
{
    return SEC_E_OK;
}

SECURITY_STATUS ApplyControlToken(PCtxtHandle, PSecBufferDesc)
{
    return SEC_E_OK;
}

SECURITY_STATUS ImpersonateSecurityContext(PCtxtHandle)
{
    return SEC_E_OK;
}

SECURITY_STATUS RevertSecurityContext(PCtxtHandle)
{
    return SEC_E_OK;
}

SECURITY_STATUS QuerySecurityContextToken(PCtxtHandle, HANDLE*)
{
    return SEC_E_OK;
}

SECURITY_STATUS ExportSecurityContext(PCtxtHandle, ULONG, PSecBuffer, HANDLE*)
{
    return SEC_E_OK;
}

SECURITY_STATUS ImportSecurityContextA(SEC_CHAR*, PSecBuffer, HANDLE, PCtxtHandle)
{
    return SEC_E_OK;
}

SECURITY_STATUS ImportSecurityContextW(SEC_WCHAR*, PSecBuffer, HANDLE, PCtxtHandle)
{
    return SEC_E_OK;
}

// Also placed in the wide table by tableOfW, which works because no parameter depends on the
// string width.
SECURITY_STATUS SetContextAttributesA(PCtxtHandle, ULONG, void*, ULONG)
{
    return SEC_E_OK;
}
