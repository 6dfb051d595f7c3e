/*
 * Answers casts to its own class name and leaves other names to YOutputStream.
 */
#include "ZoduDideruz/SSLStream/YSSLOutputStream.h"

const YClassName YSSLOutputStream::kClassName = "YSSLOutputStream";

void* YSSLOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}
