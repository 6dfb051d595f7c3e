#pragma once
// GIO's content type of a path and the themed icon names of a content type. The type comes from
// what the file is (folders "inode/directory", links whose target is missing "inode/symlink",
// sockets and FIFOs their "inode/" types, never opened) and, for regular files, its name and
// first bytes; an unreadable file is typed by its name.

#include <string>
#include <vector>

class YContentTypeLinux {
public:
    // Empty when the path does not exist (or cannot be looked at).
    static std::string contentTypeOfPath(const char* path);
    // The names in GIO's order of preference ("text-plain", "text-x-generic", ...).
    static std::vector<std::string> iconNamesForContentType(const std::string& contentType);
};
