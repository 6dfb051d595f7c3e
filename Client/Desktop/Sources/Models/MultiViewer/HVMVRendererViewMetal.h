#pragma once
// The Metal grid view. There is no Metal on this platform, so the bridge makes the OpenGL grid
// view without trying this one; initialising one anyway reports that to the bridge. Every other
// operation does nothing.

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "RizuDuvadudova/YObject.h"

class HVMVRendererViewMetal : public YObject, public MHVMVRendererView {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

    void initWithFrame(YRect frame, YDictionary* properties, HVMVCocoaViewer* viewer) override;
    void cleanup() override {}
    void setAutoresizingMask(uint32_t) override {}
    void setItemsCount(int64_t) override {}
    void setErrorString(const YString*) override {}
    void zoomSelectedItem() override {}
    void removeSelectedItem() override {}
    int32_t indexOfSelectedItem() const override { return -1; }
    MHVPRenderer* rendererForItem(int32_t) override { return nullptr; }
    void setTitle(const YString*, int32_t) override {}
    void setSubtitle(const YString*, int32_t) override {}
    void setUserIcon(YBitmap*, int32_t) override {}
    void setSpinnerVisibility(bool, int32_t) override {}
    void setIconVisibility(bool, int32_t) override {}
    void startFBReloadForItem(int32_t) override {}
    void slideshowPrevPage() override {}
    void slideshowNextPage() override {}
    void slideshowSetPeriod(double) override {}
    void setGridItemWidth(double) override {}
    void setServerInfoVisible(bool) override {}
    void setUserIconVisible(bool) override {}
};
