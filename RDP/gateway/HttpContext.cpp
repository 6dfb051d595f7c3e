#include "RDP/gateway/HttpContext.h"

const YClassName HttpContext::kClassName = "HttpContext";

void* HttpContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
