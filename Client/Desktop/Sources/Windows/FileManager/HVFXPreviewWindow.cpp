/*
 * Keeps a picture view and a text view over the same area and decides, per item, which of them is
 * visible. The constructor and both buttons all go through showItem, which rejects bad indexes,
 * reads the file, tries it as an image, then as text, and otherwise falls back to a summary. Each
 * pass sets the frames and the hidden flags again, so nothing of the previous item's arrangement
 * carries over. The window reports its closing through the delegate call, which hands control back
 * to the owner.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXPreviewWindow.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

const YClassName HVFXPreviewWindow::kClassName = "HVFXPreviewWindow";

namespace {

constexpr double kPreviewMargin = 10;

// Steps are 1024 apart and megabytes are the largest unit: 1023 gives "1023 bytes", 1536 gives
// "1.5 KB", and 3 GB gives "3072.0 MB".
std::string sizeText(uint64_t size)
{
    char text[64];
    if (size < 1024) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(size));
    else if (size < 1048576) std::snprintf(text, sizeof text, "%.1f KB", double(size) / 1024);
    else std::snprintf(text, sizeof text, "%.1f MB", double(size) / 1048576);
    return text;
}

// The first bytes of the file, at most `limit`; false when it cannot be read.
bool readHead(const std::string& path, uint64_t limit, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->resize(limit);
    in.read(bytes->data(), static_cast<std::streamsize>(limit));
    bytes->resize(static_cast<size_t>(in.gcount()));
    // Hitting the end early sets eofbit and failbit but not badbit, so a file that shrank after it
    // was measured still counts as read, with the bytes that were there.
    return !in.bad();
}

} // namespace

// A null list becomes an empty one. showItem(0) then returns at its range check, and index_ stays
// -1.
HVFXPreviewWindow::HVFXPreviewWindow(YArray* paths, std::function<void()> ended)
    : paths_(paths ? paths : YArray::array().get()), ended_(std::move(ended))
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kWidth, kHeight});
    window_->setDelegate(this);
    YSmartPtr<HVView> content = YMake<HVView>(YRect{0, 0, kWidth, kHeight});
    window_->setContentView(content.get());
    picture_ = YMake<HVPictureView>(YRect{0, 0, 10, 10});
    text_ = YMake<HVTextField>(YRect{0, 0, 10, 10});
    text_->setEditable(false);
    text_->setBezeled(false);
    HVTextStyle style = text_->textStyle();
    style.wraps = true;
    style.fontSize = 12;
    text_->setTextStyle(style);
    counter_ = YMake<HVTextField>(YRect{0, 0, 10, 10});
    counter_->setEditable(false);
    counter_->setBezeled(false);
    counter_->setDrawsBackground(false);
    previous_ = YMake<HVButton>(YRect{0, 0, 10, 10});
    previous_->setTitle(YLocalizedString("Previous", "[Desktop] File manager preview - button").get());
    // index_ is read when the button is clicked, not when the action is made. The neighbour's
    // index goes unchecked because showItem refuses one outside the list.
    previous_->setAction([this](HVControl*) { showItem(index_ - 1); });
    next_ = YMake<HVButton>(YRect{0, 0, 10, 10});
    next_->setTitle(YLocalizedString("Next", "[Desktop] File manager preview - button").get());
    next_->setAction([this](HVControl*) { showItem(index_ + 1); });
    for (HVView* view : {static_cast<HVView*>(picture_.get()), static_cast<HVView*>(text_.get()),
                         static_cast<HVView*>(counter_.get()), static_cast<HVView*>(previous_.get()),
                         static_cast<HVView*>(next_.get())})
        content->addSubview(view);
    // Must come before the first showItem, which scales an image to the text view's frame; until
    // here that frame is only 10 by 10.
    layout();
    showItem(0);
}

HVFXPreviewWindow::~HVFXPreviewWindow()
{
    // Someone else may hold the window longer than this object lives, so the delegate pointer is
    // taken back, unless another delegate has replaced it.
    if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
}

void* HVFXPreviewWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// y grows upwards: the button bar sits at 10 to 38, and the content runs from 48 to 430 of the 440
// points, which leaves a margin of 10 at the top.
void HVFXPreviewWindow::layout()
{
    const double bar = 28;
    picture_->setFrame(YRect{kPreviewMargin, bar + 2 * kPreviewMargin, kWidth - 2 * kPreviewMargin,
                             kHeight - bar - 3 * kPreviewMargin});
    text_->setFrame(picture_->frame());
    previous_->setFrame(YRect{kPreviewMargin, kPreviewMargin, 90, bar});
    next_->setFrame(YRect{kPreviewMargin + 96, kPreviewMargin, 90, bar});
    counter_->setFrame(YRect{kPreviewMargin + 200, kPreviewMargin + 4, kWidth - 210 - kPreviewMargin, 20});
}

void HVFXPreviewWindow::showItem(int64_t index)
{
    const int64_t count = static_cast<int64_t>(paths_->count());
    // An index out of range leaves the current item on screen untouched.
    if (count == 0 || index < 0 || index >= count) return;
    index_ = index;
    // An entry that is not a string gives an empty path, which counts as a missing file and ends
    // in the summary.
    auto* path = YCastPtr<YString>(paths_->objectAtIndex(static_cast<uint64_t>(index)));
    const std::string file = path ? path->UTF8String() : "";
    YSmartPtr<YString> name = path ? path->lastPathComponent() : YString::string();
    window_->setTitle(name.get());
    counter_->setStringValue(YString::stringWithFormat("%s (%d / %d)", name->UTF8String(), int(index + 1), int(count)).get());
    previous_->setEnabled(index > 0);
    next_->setEnabled(index + 1 < count);

    std::error_code error;
    // The error_code overloads are used so that a file that vanishes or cannot be reached does not
    // throw out of a button's action.
    const bool present = !file.empty() && std::filesystem::is_regular_file(file, error);
    const uint64_t size = present ? std::filesystem::file_size(file, error) : 0;
    std::string head;
    // The summary is the fallback: only a decoded image or decoded text replaces it below, so an
    // oversized, unreadable or unrecognised file needs no branch of its own.
    kind_ = Kind::summary;
    YSmartPtr<HVImage> image;
    if (present && size <= kMaximumReadSize && readHead(file, size, &head)) {
        // Only the bytes are handed over, so the file's extension plays no part in whether it is
        // shown as an image.
        image = HVServerListImages::imageWithData(YData::dataWithBytes(head.data(), head.size()).get());
        if (image) kind_ = Kind::image;
        else if (head.size() <= kMaximumTextSize && std::memchr(head.data(), 0, head.size()) == nullptr) {
            // Reached only by at most 64 KB without a zero byte, which keeps most binary data out.
            // An empty file passes too. A null string leaves the kind at summary.
            if (YSmartPtr<YString> text = YString::stringWithBytes(head.data(), head.size(), kYStringEncodingUTF8)) {
                kind_ = Kind::text;
                text_->setStringValue(text.get());
            }
        }
    }
    if (kind_ == Kind::image) {
        // Shown whole inside the view, never larger than its pixels.
        const YSize pixels = image->size();
        const YRect frame = text_->frame();
        // The 1.0 prevents enlarging, and the max calls prevent dividing by zero. In a frame of
        // 540 by 382, an image of 1120 by 400 gets min(1, 0.482, 0.955) and is shown at 540 by
        // about 193.
        const double scale = std::min({1.0, frame.width / std::max(1.0, pixels.width), frame.height / std::max(1.0, pixels.height)});
        image->setSize(YSize{pixels.width * scale, pixels.height * scale});
        picture_->setImage(image.get());
    }
    if (kind_ == Kind::summary) {
        std::string summary = std::string(name->UTF8String()) + "\n";
        summary += present ? sizeText(size)
                           : YLocalizedString("The file is no longer there.", "[Desktop] File manager preview - text")->UTF8String();
        text_->setStringValue(YStr(summary.c_str()).get());
        YSmartPtr<YFileIconExtractor> extractor = YCast<YFileIconExtractor>(
            YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName, 0));
        if (extractor && present) {
            extractor->setIconSize(64, 64);
            picture_->setImage(HVServerListImages::imageWithData(extractor->iconDataForFile(path).get()).get());
        } else {
            // Without this the image of the item shown before would stay beside the summary.
            picture_->setImage(nullptr);
        }
    }
    // A summary: the icon at the top left, the name and size beside it.
    const YRect area{kPreviewMargin, 28 + 2 * kPreviewMargin, kWidth - 2 * kPreviewMargin, kHeight - 28 - 3 * kPreviewMargin};
    if (kind_ == Kind::summary) {
        // The area is 382 high from y 48, so the icon's lower edge is at 48 + 382 - 64 = 366. The
        // text starts 74 to the right: the icon's 64 and a gap of 10.
        picture_->setFrame(YRect{area.x, area.y + area.height - 64, 64, 64});
        text_->setFrame(YRect{area.x + 74, area.y, area.width - 74, area.height});
    } else {
        // A summary shown earlier has shrunk both views, so the full area is given back.
        picture_->setFrame(area);
        text_->setFrame(area);
    }
    picture_->setHidden(kind_ == Kind::text);
    text_->setHidden(kind_ == Kind::image);
}

void HVFXPreviewWindow::show()
{
    window_->center();
    window_->makeKeyAndOrderFront();
}

void HVFXPreviewWindow::close()
{
    if (window_) window_->close();
}

void HVFXPreviewWindow::windowWillClose(HVUIWindow*)
{
    // The callback is moved out first, so that it runs at most once and may even destroy this
    // preview: no member is touched after the call.
    std::function<void()> ended = std::move(ended_);
    ended_ = nullptr;
    if (ended) ended();
}
