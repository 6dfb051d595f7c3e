#include "RDP/portability/WinRpc.h"
#include "RDP/portability/WinLog.h"

#include "RizuDuvadudova/YRandom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const UUID kNil{};

const UUID& orNil(const UUID* uuid) { return uuid ? *uuid : kNil; }

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number written by `digits` hexadecimal characters at text.
uint32_t hexAt(const unsigned char* text, int digits)
{
    uint32_t value = 0;
    for (int i = 0; i < digits; i++) value = value << 4 | uint32_t(hexValue(text[i]));
    return value;
}

bool wellFormed(const unsigned char* text)
{
    if (strlen(reinterpret_cast<const char*>(text)) != 36) return false;
    for (int i = 0; i < 36; i++) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : hexValue(text[i]) < 0) return false;
    }
    return true;
}

template <class T> int order(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (YRandom::fillRandomBytes(uuid, sizeof *uuid) != 0) {
        *uuid = kNil;
        return RPC_S_UUID_NO_ADDRESS;
    }
    return RPC_S_OK;
}

RPC_STATUS UuidCreateSequential(UUID* uuid) { return UuidCreate(uuid); }

RPC_STATUS UuidCreateNil(UUID* uuid)
{
    *uuid = kNil;
    return RPC_S_OK;
}

RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text)
{
    auto* out = static_cast<char*>(malloc(37));
    if (!out) return RPC_S_OUT_OF_MEMORY;
    const UUID& u = orNil(uuid);
    snprintf(out, 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(u.Data1), unsigned(u.Data2),
             unsigned(u.Data3), u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4], u.Data4[5], u.Data4[6],
             u.Data4[7]);
    *text = reinterpret_cast<RPC_CSTR>(out);
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid)
{
    if (!text) return UuidCreateNil(uuid);
    if (!wellFormed(text)) return RPC_S_INVALID_STRING_UUID;
    uuid->Data1 = hexAt(text, 8);
    uuid->Data2 = WORD(hexAt(text + 9, 4));
    uuid->Data3 = WORD(hexAt(text + 14, 4));
    uuid->Data4[0] = BYTE(hexAt(text + 19, 2));
    uuid->Data4[1] = BYTE(hexAt(text + 21, 2));
    for (int i = 0; i < 6; i++) uuid->Data4[2 + i] = BYTE(hexAt(text + 24 + 2 * i, 2));
    return RPC_S_OK;
}

RPC_STATUS UuidToStringW(const UUID*, RPC_WSTR*) { return RPC_S_CANNOT_SUPPORT; }
RPC_STATUS UuidFromStringW(RPC_WSTR, UUID*) { return RPC_S_CANNOT_SUPPORT; }

int UuidCompare(const UUID* uuid1, const UUID* uuid2, RPC_STATUS* status)
{
    *status = RPC_S_OK;
    const UUID& a = orNil(uuid1);
    const UUID& b = orNil(uuid2);
    if (int c = order(a.Data1, b.Data1)) return c;
    if (int c = order(a.Data2, b.Data2)) return c;
    if (int c = order(a.Data3, b.Data3)) return c;
    for (int i = 0; i < 8; i++) {
        if (int c = order(a.Data4[i], b.Data4[i])) return c;
    }
    return 0;
}

int UuidEqual(const UUID* uuid1, const UUID* uuid2, RPC_STATUS* status)
{
    return UuidCompare(uuid1, uuid2, status) == 0;
}

int UuidIsNil(const UUID* uuid, RPC_STATUS* status) { return UuidCompare(uuid, nullptr, status) == 0; }

unsigned short UuidHash(const UUID*, RPC_STATUS* status)
{
    *status = RPC_S_OK;
    return 0;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* text)
{
    if (text) free(*text);
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* text)
{
    if (text) free(*text);
    return RPC_S_OK;
}

void* MIDL_user_allocate(size_t size) { return malloc(size); }
void MIDL_user_free(void* memory) { free(memory); }

void RpcRaiseException(RPC_STATUS code) { wpl_log("hrdp.portability", kYLogLevelDebug, "RpcRaiseException: 0x%08luX\n", (unsigned long)DWORD(code)); }
