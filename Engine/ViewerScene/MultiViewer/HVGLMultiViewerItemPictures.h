#pragma once
// The pictures of one tile: a thumbnail for each framebuffer layer the tile shows, kept while the
// layer stays, given the scale the tile draws at and handed to the wall's scaling thread when a
// pass is due. A layer that leaves, or a change of scaling thread, shows its framebuffer again.
// Used on the drawing thread, under the scene's lock.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerScaler.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerThumbnail.h"

#include "RizuDuvadudova/YArray.h"

#include <vector>

class HVGLMultiViewerItemPictures {
public:
    HVGLMultiViewerItemPictures() = default;
    ~HVGLMultiViewerItemPictures();
    HVGLMultiViewerItemPictures(const HVGLMultiViewerItemPictures&) = delete;
    HVGLMultiViewerItemPictures& operator=(const HVGLMultiViewerItemPictures&) = delete;

    // None keeps no pictures.
    void setScaler(HVGLMultiViewerScaler* scaler);
    // Drawn pixels per desktop pixel, from the tile's layout.
    void setDrawnScale(double scale) { drawnScale_ = scale; }
    // A thumbnail for every framebuffer layer of the list and none for layers gone; passes
    // queued for those due.
    void feed(const YMutableArray* layers);
    void detach();
    size_t count() const { return thumbnails_.size(); }

private:
    double factorFor(HVGLFrameBufferLayer* layer) const;
    void dropLayersGone(const YMutableArray* layers);
    void addLayersNew(const YMutableArray* layers);

    YSmartPtr<HVGLMultiViewerScaler> scaler_;
    std::vector<YSmartPtr<HVGLMultiViewerThumbnail>> thumbnails_;
    double drawnScale_ = 1.0;
};
