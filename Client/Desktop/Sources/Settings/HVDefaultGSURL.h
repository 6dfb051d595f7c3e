#pragma once
// The built-in address of the product's cloud service: https, a host name, no port and no path.
// Used whenever the stored "gsURL" is missing or does not parse.

inline constexpr const char* kHVDefaultGSURL = "https://gs.halvane.org";
