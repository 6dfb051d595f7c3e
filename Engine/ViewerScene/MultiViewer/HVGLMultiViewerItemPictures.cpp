/*
 * Keeps a tile's thumbnails in step with the layer list given to feed(), which drops those of
 * layers gone, adds the missing ones, then updates each factor and queues the passes due. Without
 * a scaler feed() does nothing; a change of scaler detaches all thumbnails, so the next feed
 * builds new ones.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemPictures.h"

#include <algorithm>

namespace {

// A layer that shows another one's framebuffer leaves its changes to that one.
HVGLFrameBufferLayer* itemPicturesOwnLayer(YObject* object)
{
    // The cast also accepts a subclass, so the exact class name is what rules out the sharing
    // layers.
    HVGLFrameBufferLayer* layer = YCastPtr<HVGLFrameBufferLayer>(object);
    return layer && layer->className() == HVGLFrameBufferLayer::kClassName ? layer : nullptr;
}

bool itemPicturesListHas(const YMutableArray* layers, const HVGLFrameBufferLayer* layer)
{
    // A null list counts as empty, so feeding one drops every thumbnail.
    for (uint64_t i = 0; layers && i < layers->count(); ++i)
        if (itemPicturesOwnLayer(layers->objectAtIndex(i)) == layer) return true;
    return false;
}

} // namespace

HVGLMultiViewerItemPictures::~HVGLMultiViewerItemPictures()
{
    detach();
}

void HVGLMultiViewerItemPictures::setScaler(HVGLMultiViewerScaler* scaler)
{
    // Setting the same scaler again keeps the pictures already made.
    if (scaler == scaler_.get()) return;
    detach();
    scaler_ = scaler;
}

void HVGLMultiViewerItemPictures::detach()
{
    for (const YSmartPtr<HVGLMultiViewerThumbnail>& thumbnail : thumbnails_) thumbnail->detach();
    thumbnails_.clear();
}

double HVGLMultiViewerItemPictures::factorFor(HVGLFrameBufferLayer* layer) const
{
    const YIntRect frame = layer->frameRect(), content = layer->contentRect();
    // An empty frame or content gives 1.0, which also avoids a division by zero.
    if (frame.width <= 0 || content.width <= 0) return 1.0;
    // With a drawn scale of 0.25, a 1280 wide content shown in a 640 wide frame gives 0.25 * 640 /
    // 1280 = 0.125.
    return drawnScale_ * double(frame.width) / double(content.width);
}

// Once a frame for every tile: the list is walked in place, so a tile whose layers stay the
// same allocates nothing.
void HVGLMultiViewerItemPictures::feed(const YMutableArray* layers)
{
    if (!scaler_) return;
    dropLayersGone(layers);
    addLayersNew(layers);
    for (const YSmartPtr<HVGLMultiViewerThumbnail>& thumbnail : thumbnails_) {
        thumbnail->setFactor(factorFor(thumbnail->layer()));
        if (thumbnail->takePassDue()) scaler_->add(thumbnail.get());
    }
}

void HVGLMultiViewerItemPictures::dropLayersGone(const YMutableArray* layers)
{
    auto gone = std::remove_if(thumbnails_.begin(), thumbnails_.end(), [layers](const auto& thumbnail) {
        if (itemPicturesListHas(layers, thumbnail->layer())) return false;
        // Detached here because remove_if leaves unspecified values in the tail that erase() cuts
        // off.
        thumbnail->detach();
        return true;
    });
    thumbnails_.erase(gone, thumbnails_.end());
}

void HVGLMultiViewerItemPictures::addLayersNew(const YMutableArray* layers)
{
    for (uint64_t i = 0; layers && i < layers->count(); ++i) {
        HVGLFrameBufferLayer* layer = itemPicturesOwnLayer(layers->objectAtIndex(i));
        if (!layer) continue;
        // Checked against the growing list, so a layer listed twice still gets one thumbnail.
        const bool known = std::any_of(thumbnails_.begin(), thumbnails_.end(),
                                       [layer](const auto& thumbnail) { return thumbnail->layer() == layer; });
        if (!known) thumbnails_.push_back(YMake<HVGLMultiViewerThumbnail>(layer));
    }
}
