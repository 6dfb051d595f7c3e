/*
 * Creates and destroys NTLM contexts. Creation allocates the context and its HMAC state, reads
 * optional switches and a workstation name from two keys under HKEY_LOCAL_MACHINE, then fixes the
 * compatibility level, the starting state and the MIC rule. A registry key or value that cannot be
 * read leaves the setting it would have changed alone.
 */
#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/sspi/SspiPackages.h"

#include "RDP/portability/WinRegistry.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Only a readable DWORD changes the flag: 0 clears it, another number sets it, and a missing value
// keeps the default.
void readSwitch(HKEY key, const char* name, bool* flag)
{
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == 0 && type == REG_DWORD)
        *flag = value != 0;
}

void readWorkstation(HKEY key, std::u16string* workstation)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, "WorkstationName", nullptr, &type, nullptr, &size) != 0 || type != REG_SZ) return;
    // Registry strings may lack a terminator, so the buffer has one zero byte more than the
    // reported size and strlen then finds the end.
    std::string name(size_t(size) + 1, '\0');
    DWORD room = size + 1;
    if (RegQueryValueExA(key, "WorkstationName", nullptr, &type, reinterpret_cast<BYTE*>(name.data()), &room) != 0)
        return;
    name.resize(std::strlen(name.c_str()));
    WCHAR* wide = sspi_to_unicode(name.c_str());
    if (!wide) return;
    *workstation = wide;
    std::free(wide);
}

void readRegistry(NtlmContext* context)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_KEY_NTLM, 0, KEY_READ, &key) == 0) {
        readSwitch(key, "NTLMv2", &context->protocol.NTLMv2);
        readSwitch(key, "UseMIC", &context->protocol.UseMIC);
        readSwitch(key, "SendVersionInfo", &context->protocol.SendVersionInfo);
        readSwitch(key, "SendSingleHostData", &context->protocol.SendSingleHostData);
        readSwitch(key, "SendWorkstationName", &context->protocol.SendWorkstationName);
        readWorkstation(key, &context->credentials.Workstation);
        RegCloseKey(key);
    }
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_KEY_LSA, 0, KEY_READ, &key) == 0) {
        bool suppress = false;
        readSwitch(key, "SuppressExtendedProtection", &suppress);
        if (suppress) context->protocol.SuppressExtendedProtection = true;
        RegCloseKey(key);
    }
}

} // namespace

NtlmContext::~NtlmContext()
{
    crypto_hmac_ctx_free(&hmac);
}

NtlmContext* ntlm_context_create()
{
    auto* context = new (std::nothrow) NtlmContext;
    if (!context) return nullptr;
    if (!crypto_hmac_ctx_new(&context->hmac)) {
        delete context;
        return nullptr;
    }
    readRegistry(context);
    context->protocol.LmCompatibilityLevel = 3;
    context->protocol.state = NTLM_STATE_INITIAL;
    // This comes after the registry read, so UseMIC = 0 there counts only when NTLMv2 is off.
    if (context->protocol.NTLMv2) context->protocol.UseMIC = true;
    return context;
}

void ntlm_context_free(NtlmContext* context)
{
    delete context;
}
