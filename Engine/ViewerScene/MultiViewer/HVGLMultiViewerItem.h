#pragma once
// One thumbnail of the multi-viewer grid: the remote screen of one observe-only session scaled
// into its tile (never enlarged), a footer under the picture (user icon, title, subtitle), a
// highlight behind the tile while selected, a drop shadow, a dark placeholder while there is no
// picture, a large spinner while a picture is awaited, an error icon, and a hint text on hover.
//
// To its session (the protocol thread) it is the MHVPRenderer: the session's layers land in its
// layer holder exactly as in the viewer; those calls only queue property transactions. Every
// other operation runs on the drawing thread.
//
// Keys: 23 relayout at the next prepare pass, 24 shown (YNumber bool; none gives false), 25
// measure the texts again, 26 show the large spinner until every layer has content.

#include "Engine/ViewerScene/MHVPRenderer.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemPictures.h"

#include "ZoduDideruz/GLToolkit/YGLControl.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YSize.h"

#include <vector>

class HVGLDimmer;
class HVGLLayerHolder;
class HVGLMultiViewerFooter;
class HVGLMultiViewerPager;
class HVGLShadowSprite;
class HVGLSpinner;
class YGLTextLabel;

class HVGLMultiViewerItem : public YGLControl, public MHVPRenderer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kRelayoutKey = 23;
    static constexpr int32_t kShownKey = 24;
    static constexpr int32_t kForgetTextSizesKey = 25;
    static constexpr int32_t kReloadKey = 26;
    // Footer height and user icon side (times the text scale), the highlight's outset, in points.
    static constexpr double kFooterHeight = 35;
    static constexpr double kIconSide = 28;
    static constexpr double kHighlightOutset = 7;
    // Drawn-scale changes up to this are not reported.
    static constexpr float kScaleReportStep = 0.1f;

    static YSmartPtr<HVGLMultiViewerItem> create(YGLRenderManager* manager);
    HVGLMultiViewerItem();
    ~HVGLMultiViewerItem() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Builds the item's parts for the manager.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    // Only on the visible page, and only where something of the item is drawn.
    bool hitTestPoint(YPoint point) override;
    bool hitTestAppliedPoint(YPoint point) override;
    void applyFrame(YRect frame) override;

    // --- The session's renderer (any thread).
    YSmartPtr<YGLContext> renderContext() const override;
    void setTransparentMode(bool alphaLayers) override;
    void setWindowMode() override;
    bool hasContent() const override;
    void addLayer(HVPLayer* layer) override;
    void removeLayer(HVPLayer* layer) override;
    YIntRect desktopRect() const override;
    void setDesktopRect(YIntRect rect) override;

    // --- Drawing thread.
    // Fades the layers and the decorations in or out; a hidden item takes no events.
    void setShown(bool shown, float duration);
    // Every fade stopped and alpha 1 at once; events again from the main thread.
    void restoreShown();
    // Nothing while the item is the pager's zoom item.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const;
    void showHighlightNow();
    // 0 while the footer is off; measures the texts once.
    double footerHeight();
    // The per-frame update of the layers when one needs it; true when it ran. reportsArea tells
    // whether every layer updated shows its change through tiles that report their area.
    bool updateLayers(bool* sizeChanged, bool* reportsArea = nullptr);
    void requestLayout();
    void forgetTextSizes();
    void requestReload();

    // The thread that scales the framebuffer layers' pictures to the tile's size; none (or a
    // change) lets every layer show its framebuffer again.
    void setScaler(HVGLMultiViewerScaler* scaler);
    void setPager(HVGLMultiViewerPager* pager) { pager_ = pager; }
    HVGLMultiViewerPager* pager() const { return pager_; }
    bool appliedShown() const { return shown_; }
    float lastScale() const { return lastScale_; }
    bool reloadPending() const { return reloadPending_; }

    HVGLLayerHolder* layerHolder() const { return layerHolder_.get(); }
    YGLTextLabel* titleLabel() const { return title_.get(); }
    YGLTextLabel* subtitleLabel() const { return subtitle_.get(); }
    HVGLSpinner* spinner() const { return spinner_.get(); }
    HVGLSpinner* smallSpinner() const { return smallSpinner_.get(); }
    YGLSprite* errorIcon() const { return errorIcon_.get(); }
    HVGLShadowSprite* shadow() const { return shadow_.get(); }
    HVGLDimmer* highlight() const { return highlight_.get(); }
    HVGLDimmer* placeholder() const { return placeholder_.get(); }
    YGLSprite* userIcon() const { return userIcon_.get(); }
    HVGLMultiViewerFooter* footer() const { return footer_.get(); }

    YCallback<HVGLMultiViewerItem*, float> scaleChangedObservers;
    YCallback<HVGLMultiViewerItem*> tappedObservers;
    YCallback<HVGLMultiViewerItem*> doubleTappedObservers;

private:
    struct Picture {
        YRect area;
        double width = 0;
        double height = 0;
        double scale = 1;
    };
    void addPart(YGLSceneObject* part, YGLSceneObject* parent);
    void layoutContents(bool zoomedPresentation);
    double layoutFooterHeight(bool show, double footer);
    void placeIndicators(YRect area);
    Picture placePicture(YRect area);
    void placeFooterTexts(const Picture& picture, double width);
    void updateHintWithoutFooter();
    void placeLayers(const Picture& picture);
    void reportScale(double scale);
    void updateReloadSpinner();
    bool isPagerZoomed() const;
    std::vector<YGLSprite*> layerSprites() const;
    // The sprites that fade with the item: the layers' and the decorations.
    std::vector<YGLSprite*> fadingSprites() const;
    void enableEvents();
    bool containsPoint(YPoint point, bool applied);

    HVGLMultiViewerPager* pager_ = nullptr;
    YSmartPtr<HVGLLayerHolder> layerHolder_;
    YSmartPtr<YGLTextLabel> title_;
    YSmartPtr<YGLTextLabel> subtitle_;
    YSmartPtr<HVGLSpinner> spinner_;
    YSmartPtr<HVGLSpinner> smallSpinner_;
    YSmartPtr<YGLSprite> errorIcon_;
    YSmartPtr<HVGLShadowSprite> shadow_;
    YSmartPtr<HVGLDimmer> highlight_;
    YSmartPtr<HVGLDimmer> placeholder_;
    YSmartPtr<YGLSprite> userIcon_;
    YSmartPtr<HVGLMultiViewerFooter> footer_;
    bool needsLayout_ = false;
    bool shown_ = true;
    YSize titleSize_;
    YSize subtitleSize_;
    float lastScale_ = 1.0f;
    double footerHeight_ = -1.0;
    bool reloadPending_ = false;
    // Whether the last layout found a picture, so that its arrival lays the item out again.
    bool laidOutWithPicture_ = false;
    HVGLMultiViewerItemPictures pictures_;
};
