/*
 * Turns the bytes of a drop's URI list into file-system paths. pathsFromURIList() cuts the bytes
 * into lines, skips blanks and comments, and hands each remaining line to localPath(), which
 * checks the scheme and host and undoes the escapes byte by byte. A line that fails becomes a
 * refusal if it begins as a file URL, and is passed over silently otherwise.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVDroppedFiles.h"

#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a local file URL with its escapes undone; none for another URL or a bad path.
std::optional<std::string> localPath(std::string_view uri)
{
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size() || uri.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    uri.remove_prefix(kScheme.size());
    if (uri.compare(0, 9, "localhost") == 0) uri.remove_prefix(9);
    if (uri.empty() || uri.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%') {
            // Both digits must lie inside the view. In "/a%2" the sign is at 2 and the size is 4,
            // so 2 + 2 < 4 fails and the path is rejected.
            const int high = i + 2 < uri.size() ? hexValue(uri[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(uri[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            c = char(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%00" is caught like a raw NUL; the caller's c_str() would
        // otherwise end the path there. The length limit likewise counts decoded bytes, with
        // "%C3%A9" as two.
        if (c == '\0' || path.size() >= HVPasteboardHelper::kMaximumPathLength) return std::nullopt;
        path.push_back(c);
    }
    return path;
}

} // namespace

HVDroppedFiles::Result HVDroppedFiles::pathsFromURIList(const YData* list)
{
    Result result;
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    result.paths = paths;
    if (!list || !list->bytes()) return result;
    std::string_view rest(static_cast<const char*>(list->bytes()), size_t(list->length()));
    // The cap counts accepted paths, so refused lines and comments do not use it up. Lines after
    // the last accepted path are not read and do not add to refused.
    while (!rest.empty() && paths->count() < kMaximumFiles) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::optional<std::string> path = localPath(line);
        YSmartPtr<YString> text = path ? YString::stringWithUTF8String(path->c_str()) : nullptr;
        if (text)
            paths->addObject(text.get());
        else if (line.compare(0, 7, "file://") == 0)
            ++result.refused;
    }
    return result;
}
