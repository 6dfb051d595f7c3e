#include "Engine/RFB/Client/RFBClientDecoderSet.h"

#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"
#include "Engine/RFB/Decoders/RFBDecoderCursor.h"
#include "Engine/RFB/Decoders/RFBDecoderMVS.h"

RFBClientDecoderSet::RFBClientDecoderSet() = default;

RFBClientDecoderSet::~RFBClientDecoderSet() = default;

void RFBClientDecoderSet::attach(RFBNetworkSource* source, YObject* layer, YBitmapPixelFormat format32)
{
    cursor_ = YMake<RFBDecoderCursor>(format32);
    appleCursor_ = YMake<RFBDecoderAppleCursor>(format32);
    cursor_->setup(source, layer);
    appleCursor_->setup(source, layer);
    decoders_.clear();
}

RFBCursorDecoder* RFBClientDecoderSet::cursor() const
{
    return cursor_.get();
}

RFBCursorDecoder* RFBClientDecoderSet::appleCursor() const
{
    return appleCursor_.get();
}

RFBDecoder* RFBClientDecoderSet::decoderFor(int32_t encoding, RFBNetworkSource* source, YObject* layer)
{
    auto found = decoders_.find(encoding);
    if (found != decoders_.end()) return found->second.get();
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(encoding);
    // A VNC session shows a block with an unknown cache index as its neighbour rather than
    // ending the update.
    if (RFBDecoderMVS* mvs = YCastPtr<RFBDecoderMVS>(decoder.get())) mvs->setStrictCacheIndex(false);
    if (!decoder || decoder->setup(source, layer) < 0) return nullptr;
    RFBDecoder* made = decoder.get();
    decoders_.emplace(encoding, decoder);
    return made;
}
