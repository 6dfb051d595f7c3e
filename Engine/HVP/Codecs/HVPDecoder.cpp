/*
 * Supplies the decoder base: cast resolution, the layer with its framebuffer, and default answers
 * for subclasses.
 */
#include "Engine/HVP/Codecs/HVPDecoder.h"

#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YString.h"

const YClassName HVPDecoder::kClassName = "HVPDecoder";

HVPDecoder::~HVPDecoder() = default;

void* HVPDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MMediaDest::kClassName || name == MObject::kClassName)
        return const_cast<MMediaDest*>(static_cast<const MMediaDest*>(this));
    return YObject::cast(name);
}

void HVPDecoder::setFrameBufferLayer(YObject* layer)
{
    layer_ = layer;
    // This is a plain pointer into the object that layer_ retains, so both must change together; a
    // null layer or failed cast also clears the framebuffer.
    layerInterface_ = YCastPtr<MHVPFrameBufferLayer>(layer);
    framebuffer_ = layerInterface_ ? layerInterface_->framebuffer() : nullptr;
}

bool HVPDecoder::isReusable() const
{
    return false;
}

bool HVPDecoder::isPictureWhole() const
{
    return true;
}
