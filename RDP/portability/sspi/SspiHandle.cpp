/*
 * Stores two pointers in a SecHandle, a context record in dwLower and a package name in dwUpper,
 * each as its bitwise complement. An unset half is all ones, which is also the complement of null,
 * so storing null and never storing anything both read back as null.
 */
#include "RDP/portability/sspi/Sspi.h"

#include <cstdlib>

namespace {

constexpr ULONG_PTR kInvalid = ~ULONG_PTR(0);

ULONG_PTR complement(const void* pointer)
{
    return ~reinterpret_cast<ULONG_PTR>(pointer);
}

} // namespace

SecHandle* sec_handle_new()
{
    auto* handle = static_cast<SecHandle*>(std::malloc(sizeof(SecHandle)));
    if (handle) sec_handle_reset(handle);
    return handle;
}

void sec_handle_reset(SecHandle* handle)
{
    if (!handle) return;
    handle->dwLower = kInvalid;
    handle->dwUpper = kInvalid;
}

void sec_handle_set_context(SecHandle* handle, void* record)
{
    if (handle) handle->dwLower = complement(record);
}

void* sec_handle_get_context(const SecHandle* handle)
{
    if (!handle || handle->dwLower == kInvalid) return nullptr;
    return reinterpret_cast<void*>(~handle->dwLower);
}

// Keeps the pointer and not a copy, so the name must outlive the handle.
void sec_handle_set_package(SecHandle* handle, const char* name)
{
    if (handle) handle->dwUpper = complement(name);
}

const char* sec_handle_get_package(const SecHandle* handle)
{
    if (!handle || handle->dwUpper == kInvalid) return nullptr;
    return reinterpret_cast<const char*>(~handle->dwUpper);
}

// Releases the handle's own memory only; the record and the name stay with their owners.
void sec_handle_free(SecHandle* handle)
{
    std::free(handle);
}
