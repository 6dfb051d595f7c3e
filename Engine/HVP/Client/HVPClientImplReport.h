#pragma once
// The failure line of the client core's readers, writers and synchronous steps ("Fail %s:%d with
// %d (%s)" above the default verbosity). Answers the result.

#include "ZoduDideruz/Media/YMediaCodingFailure.h"

inline constexpr const char* kHVPClientImplTag = "HVPClient";

inline YResult HVPClientImplReport(int32_t line, YResult result)
{
    return YMediaCodingFailure("Engine/HVP/Client/HVPClientImpl", line, result);
}
