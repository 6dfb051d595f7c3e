#pragma once
// The record of one remote application window (RDP RemoteApp and the multi-window viewer): its
// id, title, icon, frame and show state, the layer that draws its pixels and the viewer's local
// window that shows it (its host window). The session writes the record from the server's
// window orders; the viewer attaches a host window and keeps the two frames in step. Every
// operation takes the record's own mutex; changes travel by the session's events.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstdint>

// Remote show states; other values are kept as they come.
inline constexpr int32_t kHVWindowStateHidden = 0;
inline constexpr int32_t kHVWindowStateMaximized = 3;
inline constexpr int32_t kHVWindowStateShown = 5;

struct HVWindowInsets {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class HVWindow : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The layer: with `video` a video layer with alpha over the bitmap; else with
    // `ownFramebuffer` a framebuffer layer over it; else a layer showing part of the session's
    // shared framebuffer layer. Null when the layer cannot be made (no bitmap, no shared layer).
    static YSmartPtr<HVWindow> create(int32_t windowID, RFBFramebuffer* bitmap, HVPLayer* sharedLayer,
                                      bool ownFramebuffer, bool video, float scale);
    HVWindow(int32_t windowID, HVPLayer* layer, bool ownFramebuffer, float scale);
    ~HVWindow() override;
    void* cast(YClassName name) const override;

    int32_t windowID() const { return windowID_; }
    YSmartPtr<YString> title() const;
    void setTitle(const YString* title);
    YIntRect frame() const;
    // While shown with a restore pending, the new origin is also the restore frame's.
    void setFrame(YIntRect frame);
    YIntRect restoreFrame() const;
    int32_t state() const;
    // True when a maximised window shown normally should take its restore frame now.
    bool setState(int32_t state);
    // True when the end of a move applied a restore frame that was waiting for it.
    bool setMoving(bool moving);
    bool isFloating() const;
    void setFloating(bool floating);
    YSmartPtr<YBitmap> icon() const;
    void setIcon(YBitmap* icon);
    float scale() const { return scale_; }
    // Made with a framebuffer of its own (or a video layer over one) rather than a view of the
    // session's shared framebuffer.
    bool hasOwnFramebuffer() const { return ownFramebuffer_; }

    MHVPRenderer* hostWindow() const;
    void attachHostWindow(MHVPRenderer* host);
    void addVideoSamples(const YArray* samples);
    YSmartPtr<HVPLayer> layer() const;
    // The framebuffer behind a framebuffer layer or a video layer with alpha, else null.
    YSmartPtr<RFBFramebuffer> layerFramebuffer() const;
    void setContentRect(YIntRect rect);
    YIntRect contentRect() const;
    // One prepare step of the viewer's frame, with its invalidation word, handed to the layer.
    void drawLayer(uint32_t* flags);

    YIntRect hostFrame() const;
    // A different frame is kept; true when the host window is shown. An equal one: false.
    bool setHostFrame(YIntRect frame);
    // True once when a host frame change waits and the host window is shown.
    bool takePendingHostFrame();
    // Whether the host window's order should be synchronised; `first` is set on the first call
    // after a host frame was taken over while the host was hidden.
    bool needsOrderSync(bool* first);
    bool takeOrderSync();
    void setActive(bool active);
    bool isActive() const;

    // The remote desktop's size, (0, 0) until the session gives it.
    YIntSize desktopSize() const;
    void setDesktopSize(YIntSize size);
    // The changed part of the shared framebuffer (its own coordinates) for the layer's next
    // frame; a window with its own framebuffer finds its changes there itself.
    void setDirtyRect(YIntRect rect);

    YIntPoint surfaceOrigin() const;
    void setSurfaceOrigin(YIntPoint origin);
    HVWindowInsets insets() const;
    void setInsets(HVWindowInsets insets);
    bool hasInsets() const;
    // The record's own (recursive) mutex, for a caller that changes several of its values as one
    // step; the layer's mutex is taken after it, never before.
    void lock() const { mutex_.lock(); }
    void unlock() const { mutex_.unlock(); }
    // Brackets a session's write of the shared framebuffer for a window without its own.
    void beginSharedDraw();
    void endSharedDraw();

private:
    bool isHostShownLocked() const;
    void handSamplesLocked(const YArray* samples);
    bool makeVideoLayerLocked();

    mutable YMutexInline mutex_;
    int32_t windowID_;
    MHVPRenderer* host_ = nullptr;
    YSmartPtr<YObject> hostObject_;
    YSmartPtr<HVPLayer> layer_;
    YSmartPtr<YString> title_;
    YIntRect frame_;
    YIntRect restoreFrame_;
    int32_t state_ = kHVWindowStateHidden;
    int32_t floating_ = 0;
    YSmartPtr<YBitmap> icon_;
    bool ownFramebuffer_;
    YIntRect hostFrame_;
    int32_t hostFrameState_ = 2;
    bool active_ = false;
    YSmartPtr<YArray> pendingSamples_;
    YIntRect contentRect_;
    YIntPoint surfaceOrigin_{0, 0};
    YIntSize desktopSize_{0, 0};
    HVWindowInsets insets_;
    float scale_;
    bool moving_ = false;
    bool restorePending_ = false;
    bool orderSyncPending_ = true;
};
