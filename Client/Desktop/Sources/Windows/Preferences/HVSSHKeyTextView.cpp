#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeyTextView.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"


const YClassName HVSSHKeyTextView::kClassName = "HVSSHKeyTextView";

namespace {

int HVSSHKeyHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:" URL ("file:///p", "file://localhost/p", "file:/p"), or empty.
std::string HVSSHKeyPathOfFileURL(std::string_view url)
{
    constexpr std::string_view kScheme = "file:";
    if (url.size() < kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return {};
    url.remove_prefix(kScheme.size());
    if (url.substr(0, 2) == "//") {
        url.remove_prefix(2);
        size_t slash = url.find('/');
        if (slash == std::string_view::npos) return {};
        std::string_view host = url.substr(0, slash);
        if (!host.empty() && host != "localhost") return {};
        url.remove_prefix(slash);
    }
    if (url.empty() || url.front() != '/') return {};
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        // A URL holds no control characters; they come in percent-encoded or not at all.
        if (static_cast<unsigned char>(url[i]) < 0x20 || url[i] == 0x7f) return {};
        if (url[i] != '%') {
            path.push_back(url[i]);
            continue;
        }
        int high = i + 2 < url.size() ? HVSSHKeyHexDigit(url[i + 1]) : -1;
        int low = i + 2 < url.size() ? HVSSHKeyHexDigit(url[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
        path.push_back(char(high * 16 + low));
        i += 2;
    }
    return path;
}

} // namespace

HVSSHKeyTextView::HVSSHKeyTextView(YRect frame) : HVTextView(frame) {}

void* HVSSHKeyTextView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextView::cast(name);
}

std::vector<std::string> HVSSHKeyTextView::draggedFilePaths(HVDragPasteboard* pasteboard)
{
    YSmartPtr<YData> list = pasteboard ? pasteboard->dataForType(YStr(HVClipboard::kFileURLType).get()) : nullptr;
    if (!list || !list->length()) return {};
    return filePathsOfURIList(std::string_view(static_cast<const char*>(list->bytes()), size_t(list->length())));
}

std::vector<std::string> HVSSHKeyTextView::filePathsOfURIList(std::string_view text)
{
    std::vector<std::string> paths;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        std::string path = HVSSHKeyPathOfFileURL(line);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

uint64_t HVSSHKeyTextView::draggingEntered(const HVDraggingInfo& info)
{
    return draggedFilePaths(info.draggingPasteboard()).size() == 1 ? kHVDragOperationCopy : kHVDragOperationNone;
}

bool HVSSHKeyTextView::performDragOperation(const HVDraggingInfo& info)
{
    std::vector<std::string> paths = draggedFilePaths(info.draggingPasteboard());
    if (paths.size() != 1 || !controller_) return false;
    YSmartPtr<HVSSHKeySheetController> keep(controller_);
    controller_->readKeyFromFile(paths.front());
    return true;
}
