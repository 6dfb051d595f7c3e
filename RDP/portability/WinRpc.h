#pragma once
// The RPC runtime surface the stack uses: UUIDs as text and random identifiers, the runtime's
// strings and memory. The gateway builds its RPC PDUs itself, so the binding, server and
// name-service calls of the runtime are not offered here.

#include "RDP/portability/WinTypes.h"

using RPC_STATUS = LONG;
using RPC_CSTR = unsigned char*;
using RPC_WSTR = WCHAR*;

inline constexpr RPC_STATUS RPC_S_OK = 0;
inline constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
inline constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
inline constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;
inline constexpr RPC_STATUS RPC_S_CANNOT_SUPPORT = 1764;
inline constexpr RPC_STATUS RPC_X_BAD_STUB_DATA = 1783;

struct UUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using GUID = UUID;

// 16 bytes from the system's random source (no version or variant bits are set). 1739 (the
// UUID all zero) when the random source fails.
RPC_STATUS UuidCreate(UUID* uuid);
RPC_STATUS UuidCreateSequential(UUID* uuid);
RPC_STATUS UuidCreateNil(UUID* uuid);
// 36 characters, lower-case, into a new text the caller frees with RpcStringFreeA; a null uuid
// is the nil UUID. 14 when the text cannot be allocated.
RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text);
// A null text gives the nil UUID. 1705 for a text that is not 36 characters of hexadecimal
// digits (either case) with hyphens at 8, 13, 18 and 23.
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid);
// Not offered: 1764, the output untouched.
RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text);
RPC_STATUS UuidFromStringW(RPC_WSTR text, UUID* uuid);

// -1, 0 or 1 by Data1, Data2, Data3 (unsigned), then the Data4 bytes; null stands for nil.
// *status becomes 0.
int UuidCompare(const UUID* uuid1, const UUID* uuid2, RPC_STATUS* status);
int UuidEqual(const UUID* uuid1, const UUID* uuid2, RPC_STATUS* status);
int UuidIsNil(const UUID* uuid, RPC_STATUS* status);
unsigned short UuidHash(const UUID* uuid, RPC_STATUS* status); // 0

// Frees *text when text is not null (the pointer is not cleared).
RPC_STATUS RpcStringFreeA(RPC_CSTR* text);
RPC_STATUS RpcStringFreeW(RPC_WSTR* text);
void* MIDL_user_allocate(size_t size);
void MIDL_user_free(void* memory);
// Writes the code to standard error and returns: nothing is thrown.
void RpcRaiseException(RPC_STATUS code);
