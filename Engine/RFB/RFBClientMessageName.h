#pragma once
// The names of the client-to-server message types as logs show them; the Apple list of
// supported commands is printed with them too.

#include <cstdint>

// "Unknown" for a type without a name.
const char* RFBClientMessageName(int32_t type);
