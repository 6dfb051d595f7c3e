// Fuzzes the file list of a drop on the SSH key sheet: arbitrary bytes read as a "text/uri-list".
// Reading never crashes or overreads, and every path it gives is absolute and holds no NUL byte.

#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeyTextView.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length)
{
    std::string_view list(reinterpret_cast<const char*>(bytes), length);
    for (const std::string& path : HVSSHKeyTextView::filePathsOfURIList(list))
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) __builtin_trap();
    return 0;
}
