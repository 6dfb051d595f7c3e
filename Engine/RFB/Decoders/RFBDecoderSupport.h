#pragma once
// Pieces the compressed decoders share: the layer lock held for a scope, the check that a
// rectangle lies inside the bitmap before rows are written directly, and inflating a known
// number of bytes from a connection-long zlib stream.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <cstdint>

// Holds the framebuffer layer's mutex from construction to destruction (nothing without a layer).
class RFBLayerLock {
public:
    explicit RFBLayerLock(YObject* layer) : layer_(YCastPtr<MHVPFrameBufferLayer>(layer))
    {
        if (layer_) layer_->lock();
    }
    ~RFBLayerLock()
    {
        if (layer_) layer_->unlock();
    }
    RFBLayerLock(const RFBLayerLock&) = delete;
    RFBLayerLock& operator=(const RFBLayerLock&) = delete;

private:
    MHVPFrameBufferLayer* layer_;
};

// Whether the whole rectangle lies inside the framebuffer's bitmap.
inline bool RFBRectInside(RFBFramebuffer* framebuffer, YIntRect rect)
{
    YIntSize size = framebuffer->size();
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.x <= size.width &&
           rect.y <= size.height && rect.width <= size.width - rect.x && rect.height <= size.height - rect.y;
}

// Compressed input of one rectangle as it is used up.
struct RFBInflateInput {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// Inflates until `length` bytes are out: 0; -131 when the input ran out first (`produced` tells
// how many came); -130 for corrupt data or a stream the server ended.
inline YResult RFBInflateExactly(YZLibHelper* inflater, RFBInflateInput& input, uint8_t* out, uint32_t length,
                                 uint32_t* produced = nullptr)
{
    uint8_t* at = out;
    uint32_t room = length;
    YResult result = kYResultOK;
    while (room > 0) {
        result =
            inflater->decompressBufferPart(&input.bytes, &input.length, &at, &room, true, kYZLibModeZLib);
        if (result == kYResultZLibBufError) break;
        if (result < 0) {
            result = kYResultZLibError;
            break;
        }
        if (input.length == 0 && room > 0) {
            result = kYResultZLibBufError;
            break;
        }
    }
    if (produced) *produced = length - room;
    return room == 0 ? kYResultOK : result;
}

// Inflates what is left of the input into the scratch and drops it, so the stream stands at the
// next rectangle's first byte. 0, or -130.
inline YResult RFBInflateDrain(YZLibHelper* inflater, RFBInflateInput& input, uint8_t* scratch, uint32_t size)
{
    while (input.length > 0) {
        uint8_t* at = scratch;
        uint32_t room = size;
        const uint32_t before = input.length;
        YResult result =
            inflater->decompressBufferPart(&input.bytes, &input.length, &at, &room, true, kYZLibModeZLib);
        if (result == kYResultZLibBufError && input.length == before && room == size) return kYResultOK;
        if (result < 0 && result != kYResultZLibBufError) return kYResultZLibError;
    }
    return kYResultOK;
}
