/*
 * Answers casts to its own class name and leaves others to YInputStream.
 */
#include "ZoduDideruz/SSLStream/YSSLInputStream.h"

const YClassName YSSLInputStream::kClassName = "YSSLInputStream";

void* YSSLInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}
