/*
 * Lets a challenge be found by its class name, falling back to YObject.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPAuthChallenge.h"

const YClassName YHTTPAuthChallenge::kClassName = "YHTTPAuthChallenge";

void* YHTTPAuthChallenge::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
