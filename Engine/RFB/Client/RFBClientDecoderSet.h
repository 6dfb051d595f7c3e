#pragma once
// The VNC reader's decoders: one per pixel encoding, made the first time a rectangle uses it,
// and the two cursor decoders (the standard one and Apple's), all reading from the current
// source and drawing into the session's layer. Used under the reader's own serialisation.

#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>
#include <map>

class RFBCursorDecoder;
class RFBDecoder;
class RFBNetworkSource;
class YObject;

class RFBClientDecoderSet {
public:
    RFBClientDecoderSet();
    ~RFBClientDecoderSet();

    // New cursor decoders on the source (in the 32-bit format), and no pixel decoder: those
    // made for an old source would read from it.
    void attach(RFBNetworkSource* source, YObject* layer, YBitmapPixelFormat format32);
    RFBCursorDecoder* cursor() const;
    RFBCursorDecoder* appleCursor() const;
    // The encoding's decoder, made and set up on the source when first asked for; null for an
    // encoding without one or one whose setup failed.
    RFBDecoder* decoderFor(int32_t encoding, RFBNetworkSource* source, YObject* layer);

private:
    std::map<int32_t, YSmartPtr<RFBDecoder>> decoders_;
    YSmartPtr<RFBCursorDecoder> cursor_;
    YSmartPtr<RFBCursorDecoder> appleCursor_;
};
