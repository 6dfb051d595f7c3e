#pragma once
// The built-in address of the product's cloud service: https, a host name, no port and no path.
// The server list starts with it, and the settings use it whenever the stored "gsURL" is missing
// or does not parse. No service answers there yet: ".invalid" never resolves, so the server list
// starts no session for it.

inline constexpr const char* kHVDefaultGSURL = "https://cloud.halvane.invalid";
