#include "Client/Desktop/Sources/Models/UI/HVCursor.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVCursor::kClassName = "HVCursor";

namespace {

HVCursor* shared(HVCursorKind kind)
{
    static YSmartPtr<HVCursor> arrow = YMake<HVCursor>(HVCursorKind::arrow);
    static YSmartPtr<HVCursor> resize = YMake<HVCursor>(HVCursorKind::resizeLeftRight);
    static YSmartPtr<HVCursor> blank = YMake<HVCursor>(HVCursorKind::blank);
    switch (kind) {
    case HVCursorKind::resizeLeftRight: return resize.get();
    case HVCursorKind::blank: return blank.get();
    default: return arrow.get();
    }
}

} // namespace

void* HVCursor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVCursor* HVCursor::arrowCursor() { return shared(HVCursorKind::arrow); }
HVCursor* HVCursor::resizeLeftRightCursor() { return shared(HVCursorKind::resizeLeftRight); }
HVCursor* HVCursor::blankCursor() { return shared(HVCursorKind::blank); }

YSmartPtr<HVCursor> HVCursor::cursorWithImage(std::vector<uint8_t> rgba, int32_t pixelWidth, int32_t pixelHeight,
                                              YSize pointSize, YPoint hotSpot)
{
    bool fits = pixelWidth > 0 && pixelHeight > 0 &&
                rgba.size() >= static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4;
    YSmartPtr<HVCursor> cursor = YMake<HVCursor>(fits ? HVCursorKind::image : HVCursorKind::blank);
    if (!fits) return cursor;
    rgba.resize(static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4);
    cursor->rgba_ = std::move(rgba);
    cursor->pixelWidth_ = pixelWidth;
    cursor->pixelHeight_ = pixelHeight;
    cursor->pointSize_ = pointSize.width > 0 && pointSize.height > 0 ? pointSize : YSize{double(pixelWidth), double(pixelHeight)};
    cursor->hotSpot_ = hotSpot;
    return cursor;
}

void HVCursor::set() { HVUIBackend::shared()->setCursor(this); }
