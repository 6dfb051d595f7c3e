#pragma once
// The IANA name of the system's time zone: TZ (a leading ":" dropped, a path below a zoneinfo
// folder cut to the name), else the target of /etc/localtime, else the first line of
// /etc/timezone. An empty TZ counts as unset. The files are read below a root folder ("" for
// the machine itself).

#include <optional>
#include <string>

// Empty when no source names a zone.
std::string YSystemTimeZoneName(const std::optional<std::string>& tz, const std::string& root = "");
