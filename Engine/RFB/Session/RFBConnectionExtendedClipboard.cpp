#include "Engine/RFB/Session/RFBConnectionExtendedClipboard.h"

bool RFBConnectionExtendedClipboard::activate()
{
    if (active_) return false;
    active_ = true;
    return true;
}

void RFBConnectionExtendedClipboard::reset()
{
    active_ = false;
    capsFlags_ = 0;
    maxSizes_ = {};
    offered_ = nullptr;
}

void RFBConnectionExtendedClipboard::setServerCaps(uint32_t flags, const std::array<uint32_t, 4>& maxSizes)
{
    capsFlags_ = flags;
    maxSizes_ = maxSizes;
}

void RFBConnectionExtendedClipboard::applyCaps(RFBClipboard* clipboard) const
{
    clipboard->setServerCaps(capsFlags_, maxSizes_[0], maxSizes_[1], maxSizes_[2], maxSizes_[3]);
}

uint32_t RFBConnectionExtendedClipboard::offeredFormats(RFBClipboard* clipboard) const
{
    uint32_t formats = (clipboard->text() ? RFBClipboard::kFormatText : 0) |
                       (clipboard->rtf() ? RFBClipboard::kFormatRTF : 0) |
                       (clipboard->html() ? RFBClipboard::kFormatHTML : 0) |
                       (clipboard->hasDIB() || clipboard->hasPNG() ? RFBClipboard::kFormatDIB : 0);
    return formats & capsFlags_;
}

bool RFBConnectionExtendedClipboard::fitsUnasked(RFBClipboard* clipboard) const
{
    if (!(capsFlags_ & RFBClipboard::kActionProvide)) return false;
    // A field's size as sent: the bytes, a CR for every LF at most, and the terminator.
    auto textSize = [](const YString* text) -> uint64_t {
        if (!text) return 0;
        YSmartPtr<YData> bytes = text->dataUsingEncoding(kYStringEncodingUTF8);
        uint64_t size = bytes ? bytes->length() + 1 : 0;
        for (uint64_t i = 0; i < text->length(); ++i)
            size += text->characterAtIndex(i) == '\n';
        return size;
    };
    const uint32_t formats = offeredFormats(clipboard);
    uint64_t sizes[4] = {};
    if (formats & RFBClipboard::kFormatText) sizes[0] = textSize(clipboard->text().get());
    if (formats & RFBClipboard::kFormatRTF) sizes[1] = textSize(clipboard->rtf().get());
    if (formats & RFBClipboard::kFormatHTML) sizes[2] = clipboard->html()->length();
    if (formats & RFBClipboard::kFormatDIB) {
        YSmartPtr<YData> dib = clipboard->dib();
        sizes[3] = dib ? dib->length() : 0;
    }
    for (int i = 0; i < 4; ++i)
        if ((formats & (1u << i)) && sizes[i] > maxSizes_[i]) return false;
    return true;
}

void RFBConnectionExtendedClipboard::prepareAnswer(uint32_t wanted) const
{
    const uint32_t formats = wanted & offeredFormats(offered_.get());
    offered_->setServerCaps(RFBClipboard::kActionCaps | formats, maxSizes_[0], maxSizes_[1], maxSizes_[2],
                            maxSizes_[3]);
}
