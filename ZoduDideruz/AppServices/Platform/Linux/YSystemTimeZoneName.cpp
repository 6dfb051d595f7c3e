/*
 * Asks up to three sources in turn and cuts zoneinfo paths down to the part that names the zone;
 * no step checks that such a zone exists.
 */
#include "ZoduDideruz/AppServices/Platform/Linux/YSystemTimeZoneName.h"

#include <fstream>
#include <limits.h>
#include <unistd.h>

namespace {

std::string belowZoneinfo(std::string name)
{
    const std::string folder = "zoneinfo/";
    // The last match counts: /usr/share/zoneinfo/posix/Etc/UTC leaves posix/Etc/UTC here and
    // Etc/UTC after the loop.
    size_t at = name.rfind(folder);
    if (at == std::string::npos) return name;
    name = name.substr(at + folder.size());
    // The posix and right trees hold the same zones under the same names.
    for (const char* tree : {"posix/", "right/"})
        if (name.rfind(tree, 0) == 0) return name.substr(std::char_traits<char>::length(tree));
    return name;
}

std::string localtimeTarget(const std::string& root)
{
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the length bounds the text; it fails for a missing or
    // plain file.
    ssize_t length = readlink((root + "/etc/localtime").c_str(), target, sizeof(target) - 1);
    if (length <= 0) return {};
    // belowZoneinfo shortens only when it finds the folder, so an equal length means it found
    // none.
    std::string name = belowZoneinfo(std::string(target, size_t(length)));
    // A link that does not lead into a zoneinfo folder names no zone.
    return name.size() == size_t(length) ? std::string() : name;
}

std::string timezoneFile(const std::string& root)
{
    std::ifstream in(root + "/etc/timezone");
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    size_t end = line.find_last_not_of(" \t\r");
    size_t begin = line.find_first_not_of(" \t\r");
    return end == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
}

} // namespace

std::string YSystemTimeZoneName(const std::optional<std::string>& tz, const std::string& root)
{
    if (tz && !tz->empty()) {
        std::string name = (*tz)[0] == ':' ? tz->substr(1) : *tz;
        // A lone ":" leaves nothing and falls through to the files.
        if (!name.empty()) return belowZoneinfo(name);
    }
    std::string name = localtimeTarget(root);
    return name.empty() ? timezoneFile(root) : name;
}
