/*
 * Turns the display layout into nested records and back: the message holds displays, and each
 * display holds its modes. encodeFields and encodeDisplay fill a fresh nested encoder per record
 * and then add it under a repeated field 4; decodeFields and decodeDisplay count that field and
 * open the records by index. Records are written in array order, and decoded arrays are built
 * aside and handed over once filled.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageDisplayInfo::kClassName = "HVPVideoMessageDisplayInfo";

void* HVPVideoMessageDisplayInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageDisplayInfo::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(mainDisplay_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeRect(encoder, 2, physical_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeRect(encoder, 3, logical_));
    for (uint64_t index = 0; index < displays_->count(); ++index) {
        const HVDisplayInfo* display = YCastPtr<HVDisplayInfo>(displays_->objectAtIndex(index));
        // An element that is not an HVDisplayInfo is skipped, so the message can carry fewer
        // records than the array has elements.
        if (!display) continue;
        YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
        if (!nested) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
        // The nested encoder is filled completely before encodeNested puts it into the parent as
        // one record.
        Y_MEDIA_CHECK(kHVPVideoSource, encodeDisplay(nested.get(), display));
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeNested(nested.get(), 4));
    }
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt8(hasCustom_ ? 1 : 0, 5));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt8(0, 6));
    return kYResultOK;
}

YResult HVPVideoMessageDisplayInfo::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&mainDisplay_, 1, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeRect(decoder, 2, &physical_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeRect(decoder, 3, &logical_));
    // The list is built locally: if the second of three records fails, displays_ still holds its
    // former list, though mainDisplay_ and the rectangles already have the new values.
    YSmartPtr<YMutableArray> displays = YMake<YMutableArray>();
    const uint64_t count = decoder->countOfField(4);
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<MDataDecoder> nested;
        YSmartPtr<HVDisplayInfo> display;
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeNested(&nested, 4, index));
        Y_MEDIA_CHECK(kHVPVideoSource, decodeDisplay(nested.get(), &display));
        displays->addObject(display.get());
    }
    displays_ = displays;
    uint8_t hasCustom = 0;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt8(&hasCustom, 5, 0));
    hasCustom_ = hasCustom != 0;
    return kYResultOK;
}

HVPVideoMessageDisplayInfo::HVPVideoMessageDisplayInfo(uint32_t mainDisplay, YIntRect physical, YIntRect logical, YArray* displays,
                                                       bool hasCustom)
    : HVPVideoMessage(kHVPVideoDisplayInfo), mainDisplay_(mainDisplay), physical_(physical), logical_(logical),
      displays_(YMake<YMutableArray>()), hasCustom_(hasCustom)
{
    // A null array gives an empty list. The elements go into a list of the message's own, so
    // adding to or removing from the caller's array later does not change it.
    if (displays) displays_->addObjectsFromArray(displays);
}

YResult HVPVideoMessageDisplayInfo::encodeDisplay(MDataEncoder* encoder, const HVDisplayInfo* display)
{
    // A nested record has no type field, so its numbering starts at 0. The cast keeps the bits: an
    // id of -1 travels as 4294967295 and decodeDisplay casts it back to -1.
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(static_cast<uint32_t>(display->displayID()), 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeRect(encoder, 1, display->physicalRect()));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeRect(encoder, 2, display->logicalRect()));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(display->currentModeID(), 3));
    YSmartPtr<YArray> modes = display->modes();
    // A display without a mode array is allowed and writes no mode records; the smart pointer
    // holds the array for the length of the loop.
    for (uint64_t index = 0; modes && index < modes->count(); ++index) {
        const HVDisplayMode* mode = YCastPtr<HVDisplayMode>(modes->objectAtIndex(index));
        if (!mode) continue;
        YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
        if (!nested) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
        Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeDisplayMode(nested.get(), mode));
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeNested(nested.get(), 4));
    }
    return kYResultOK;
}

YResult HVPVideoMessageDisplayInfo::decodeDisplay(MDataDecoder* decoder, YSmartPtr<HVDisplayInfo>* display)
{
    // Everything is read into locals and *display is assigned last, so a failing field or mode
    // leaves the caller's pointer as it was.
    uint32_t displayID = 0, currentMode = 0;
    YIntRect physical, logical;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&displayID, 0, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeRect(decoder, 1, &physical));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeRect(decoder, 2, &logical));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&currentMode, 3, 0));
    YSmartPtr<YMutableArray> modes = YMake<YMutableArray>();
    const uint64_t count = decoder->countOfField(4);
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<MDataDecoder> nested;
        YSmartPtr<HVDisplayMode> mode;
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeNested(&nested, 4, index));
        Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeDisplayMode(nested.get(), &mode));
        modes->addObject(mode.get());
    }
    *display = YMake<HVDisplayInfo>(static_cast<int32_t>(displayID), currentMode, modes.get(), physical, logical);
    return kYResultOK;
}
