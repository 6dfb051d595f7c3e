#include "RDP/gateway/GatewayNtlm.h"
#include "RDP/portability/WinLog.h"

#include "RDP/encoding/Base64.h"
#include "RDP/portability/WinString.h"
#include "RDP/portability/WinSysInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kBufferOverflow = 111;

void freeInputToken(rdpGatewayNtlm* ntlm)
{
    sspi_SecBufferFree(&ntlm->inputBuffers[0]);
}

} // namespace

bool gateway_ntlm_setup(rdpGatewayNtlm* ntlm, bool http, const char* user, const char* domain, const char* password,
                        const SecPkgContext_Bindings* bindings)
{
    sspi_GlobalInit();
    sec_handle_reset(&ntlm->context);
    sec_handle_reset(&ntlm->credentials);
    ntlm->http = http;
    ntlm->bindings = bindings;
    ntlm->table = InitSecurityInterfaceA();
    if (!ntlm->table) return false;
    if (sspi_SetAuthIdentity(&ntlm->identity, user, domain, password) < 0) return false;

    SECURITY_STATUS status = ntlm->table->QuerySecurityPackageInfo(const_cast<char*>("NTLM"), &ntlm->packageInfo);
    if (status != SEC_E_OK) {
        wpl_log("hrdp.gateway", kYLogLevelDebug, "QuerySecurityPackageInfo status: 0x%08X\n", unsigned(status));
        return false;
    }
    ntlm->maxTokenSize = ntlm->packageInfo->cbMaxToken;
    status = ntlm->table->AcquireCredentialsHandle(nullptr, const_cast<char*>("NTLM"), SECPKG_CRED_OUTBOUND, nullptr,
                                                   &ntlm->identity, nullptr, nullptr, &ntlm->credentials,
                                                   &ntlm->expiry);
    if (status != SEC_E_OK) {
        wpl_log("hrdp.gateway", kYLogLevelDebug, "AcquireCredentialsHandle status: 0x%08X\n", unsigned(status));
        return false;
    }
    ntlm->haveContext = false;
    ntlm->haveInputBuffer = false;
    std::memset(ntlm->inputBuffers, 0, sizeof ntlm->inputBuffers);
    std::memset(&ntlm->outputBuffer, 0, sizeof ntlm->outputBuffer);
    ntlm->contextRequest = http ? GATEWAY_NTLM_HTTP_REQUEST : GATEWAY_NTLM_RPC_REQUEST;
    return true;
}

bool gateway_ntlm_set_target(rdpGatewayNtlm* ntlm, const char* service, const char* hostname)
{
    if (!hostname) return false;
    std::free(ntlm->targetName);
    ntlm->targetName = nullptr;
    if (!service) {
        ntlm->targetName = strdup(hostname);
        return ntlm->targetName != nullptr;
    }
    DWORD length = 0;
    if (DsMakeSpnA(service, hostname, nullptr, 0, nullptr, &length, nullptr) != kBufferOverflow) return false;
    char* name = static_cast<char*>(std::calloc(length ? length : 1, 1));
    if (!name) return false;
    if (DsMakeSpnA(service, hostname, nullptr, 0, nullptr, &length, name) != 0) {
        std::free(name);
        return false;
    }
    ntlm->targetName = name;
    return true;
}

bool gateway_ntlm_set_input_base64(rdpGatewayNtlm* ntlm, const char* text)
{
    if (!ntlm || !text || !*text) return false;
    unsigned char* token = nullptr;
    int length = 0;
    crypto_base64_decode(text, int(std::strlen(text)), &token, &length);
    if (!token || length <= 0) {
        std::free(token);
        return false;
    }
    freeInputToken(ntlm);
    ntlm->inputBuffers[0].pvBuffer = token;
    ntlm->inputBuffers[0].cbBuffer = ULONG(length);
    return true;
}

bool gateway_ntlm_step(rdpGatewayNtlm* ntlm)
{
    if (!ntlm->table) return false;
    sspi_SecBufferFree(&ntlm->outputBuffer);
    ntlm->outputDesc = {0, 1, &ntlm->outputBuffer};
    ntlm->outputBuffer.BufferType = SECBUFFER_TOKEN;
    if (!sspi_SecBufferAlloc(&ntlm->outputBuffer, ntlm->maxTokenSize)) return false;

    if (ntlm->haveInputBuffer) {
        ntlm->inputDesc = {0, 1, ntlm->inputBuffers};
        ntlm->inputBuffers[0].BufferType = SECBUFFER_TOKEN;
        if (ntlm->bindings) {
            ntlm->inputDesc.cBuffers = 2;
            ntlm->inputBuffers[1] = {ntlm->bindings->BindingsLength, SECBUFFER_CHANNEL_BINDINGS,
                                     ntlm->bindings->Bindings};
        }
    }
    SECURITY_STATUS status = ntlm->table->InitializeSecurityContext(
        &ntlm->credentials, ntlm->haveContext ? &ntlm->context : nullptr, ntlm->targetName, ntlm->contextRequest, 0,
        SECURITY_NATIVE_DREP, ntlm->haveInputBuffer ? &ntlm->inputDesc : nullptr, 0, &ntlm->context,
        &ntlm->outputDesc, &ntlm->contextAttributes, &ntlm->expiry);
    const bool hadInput = ntlm->haveInputBuffer;
    if (status == SEC_E_OK || status == SEC_I_COMPLETE_NEEDED || status == SEC_I_COMPLETE_AND_CONTINUE) {
        if (ntlm->table->CompleteAuthToken) ntlm->table->CompleteAuthToken(&ntlm->context, &ntlm->outputDesc);
        if (ntlm->table->QueryContextAttributes(&ntlm->context, SECPKG_ATTR_SIZES, &ntlm->contextSizes) !=
            SEC_E_OK) {
            wpl_log("hrdp.gateway", kYLogLevelDebug, "QueryContextAttributes SECPKG_ATTR_SIZES failure\n");
            if (hadInput) freeInputToken(ntlm);
            return false;
        }
        if (status == SEC_I_COMPLETE_NEEDED) status = SEC_E_OK;
        else if (status == SEC_I_COMPLETE_AND_CONTINUE) status = SEC_I_CONTINUE_NEEDED;
    }
    if (hadInput) freeInputToken(ntlm);
    ntlm->haveContext = true;
    ntlm->haveInputBuffer = true;
    return status == SEC_I_CONTINUE_NEEDED;
}

void gateway_ntlm_release(rdpGatewayNtlm* ntlm)
{
    if (!ntlm) return;
    sspi_FreeAuthIdentity(&ntlm->identity);
    std::free(ntlm->targetName);
    ntlm->targetName = nullptr;
    if (ntlm->table) {
        if (sec_handle_get_context(&ntlm->credentials)) ntlm->table->FreeCredentialsHandle(&ntlm->credentials);
        if (ntlm->packageInfo) ntlm->table->FreeContextBuffer(ntlm->packageInfo);
        if (sec_handle_get_context(&ntlm->context)) ntlm->table->DeleteSecurityContext(&ntlm->context);
        ntlm->packageInfo = nullptr;
    }
    freeInputToken(ntlm);
    sspi_SecBufferFree(&ntlm->outputBuffer);
}
