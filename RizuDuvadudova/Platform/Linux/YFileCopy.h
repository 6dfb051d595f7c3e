#pragma once
// The file manager's recursive copy: files, folders, links (as links), FIFOs and devices, each
// with its mode, owners (where permitted), times and extended attributes (ACLs included).

#include <string>

namespace YFileCopy {

// 0, or the errno value of the first failure. The destination must not exist.
int copyItem(const std::string& source, const std::string& destination);
// The link's whole text, however long; false with errno set on failure.
bool readLink(const std::string& path, std::string& text);

} // namespace YFileCopy
