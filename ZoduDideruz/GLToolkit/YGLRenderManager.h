#pragma once
// The owner of one scene drawn into one graphics context, and the only way the scene's
// properties change.
//
// Every visual property of a toolkit object changes through here: setters on any thread box the
// value and submit it (setProperty, animateProperty); the submissions wait in the main table
// until one commit per main-loop pass (the frame step, posted to the main thread by the first
// submission after a commit) moves them to the working table; the drawing thread's
// stepTransactions applies plain changes and advances animations once a frame. Readers
// (propertyValue) see the newest submitted value at once, while the object's own fields change
// only in that step. Entries of one key are applied in submission order.
//
// Frames are paced on the main loop, so the frame step, renderFrame and stop run on the main
// thread; submissions and reads may come from any thread. One recursive mutex guards all of it.
// Keys are 0 to 199 (0 for release entries): any other key is refused with a log line and changes
// nothing. After stop every operation is a no-op and readers answer applied values; an owner must
// stop the manager before releasing it, since scene objects hold their manager.
//
// It is also the one entry for input into the scene (dispatchEvent, on the main thread): touches
// go to the deepest, topmost object that takes them and then to its gesture recognisers; mouse
// events to the pointer-capture holder or the object under the pointer, with hover events on the
// way; high-level events to the object under them, which keeps the rest of that gesture. Render
// trees are searched from the last to the first, children from the last to the first before
// their parent. Routing takes no lock of its own, so it needs one calling thread.
//
// Its parts own their state: the back end (context, state manager, repositories, the context's
// scales), the redraw (what the next frame draws: nothing, all or the damage), the frame clock,
// the routing of input, the text measuring, the transaction tables, the layout requests and the
// picking; the manager keeps the root and the children's and renderers' lists, and its one mutex
// guards the parts too.

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLColorIdRanges.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerBackEnd.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerFrameClock.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerLayout.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerPicking.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerRedraw.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerRouting.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerText.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerTransactions.h"
#include "ZoduDideruz/GLToolkit/YGLTransactionTable.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>
#include <utility>
#include <vector>

class YBitmap;
class YFont;
class YString;
class YGLContext;
class YGLEvent;
class YGLHiLevelEvent;
class YGLHoverEvent;
class YGLMouseEvent;
class YGLMultiTouchEvent;
class YGLObject;
class YGLRenderersHolder;
class YGLShaderRepo;
class YGLSceneObject;
class YGLStateManager;
class YGLStateTransactionEntry;
class YGLVertexRepo;

class YGLRenderManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kKeyCount = YGLTransactionTable::kKeyCount;

    // A manager without a graphics context: it has no state manager and no root until a back end
    // binds one, and until then it draws no frame.
    static YSmartPtr<YGLRenderManager> create();

    ~YGLRenderManager() override;
    void* cast(YClassName name) const override;

    // Binds the manager to a graphics context: the state manager of the context's graphics
    // interface (none when no back end of it is registered), and the effects of every shader
    // creator of that interface in the shader repository, then a new root at the context's three
    // scales. A second binding replaces the state manager and the root and adds to the same
    // repository. Nothing happens without a context or once stopped.
    void bindContext(YGLContext* context);
    YGLShaderRepo* shaderRepo() const { return backEnd_.shaderRepo(); }
    // The shared models (none once stopped).
    YGLVertexRepo* vertexRepo() const { return backEnd_.vertexRepo(); }
    YGLContext* context() const { return backEnd_.context(); }
    // The seconds between the last two drawn frames (0 after a skipped frame).
    float frameDelta() const;
    // While shown, drawn frames are counted and the rate is worked out about once a second.
    void setShowsFPS(bool shows);
    bool showsFPS() const;
    float fps() const;

    // --- Frames.
    // Draws one frame when needed; true when it drew. Without a state manager it calls nothing
    // and answers false.
    virtual bool renderFrame();
    // True while a frame would draw nothing and change nothing: the last one found nothing to
    // draw, and since then no redraw was asked for, no transaction runs and drawing is not
    // continuous (a stopped manager is idle too).
    bool isIdle() const;
    // Advances the render trees by the frame delta; false (and nothing called) without a state
    // manager.
    virtual bool preparePass();
    virtual void stop();
    bool isStopped() const;
    // The same for a caller that holds the mutex already.
    bool isStoppedLocked() const { return stopped_; }
    // The frame step: lays out what asked for it and commits, only when a commit is scheduled.
    void processPendingTransactions();
    void setNeedsRedraw();
    bool needsRedraw() const;
    void setContinuousRedraw(bool continuous);
    bool continuousRedraw() const;

    // --- Frames that draw only what changed. A host whose main target keeps its pixels from one
    // frame to the next (a frame buffer object that is not discarded) says so, and a frame asked
    // for by setNeedsUpdate alone then draws only the area its objects report as changed while
    // it is prepared: the same passes in the same order, inside a scissor of that area. A frame
    // is drawn whole when a redraw was asked for, a transaction ran, an object animates, drawing
    // is continuous, an object could not say what it changed, or the prepared scene (what is
    // shown, where, with which textures and effects) is not the one last drawn. A host that
    // cannot vouch for its target's pixels (made again, or shown for the window system's own
    // reasons) asks for a redraw first.
    void setKeepsTarget(bool keeps);
    bool keepsTarget() const;
    // A host whose main target shows no alpha (a window's opaque surface) says so: what a frame
    // writes into the target's alpha goes nowhere, so an object drawn opaque there may write
    // its picture's own alpha.
    void setTargetOpaque(bool opaque);
    bool targetOpaque() const;
    // A frame is wanted for changed content that its objects report while it is prepared.
    void setNeedsUpdate();
    // An area of the main target (pixels from its bottom-left corner) that changed content
    // covers, or all of it when an object cannot say.
    void addDamage(YIntRect pixels);
    void addWholeDamage();
    // The rectangle's area as the transform (to clip space) and the viewport in force put it on
    // the main target, a pixel wider on each side; all of it when the viewport is not known or
    // a corner lies behind the eye.
    void addDamageOfRect(const YGLMatrix4& transform, YRect rect);
    // Whether the last drawn frame drew only inside lastFrameClip.
    bool lastFrameWasPartial() const;
    YIntRect lastFrameClip() const;
    YGLStateManager* stateManager() const { return backEnd_.stateManager(); }

    // --- Scales (properties 6, 7 and 8 of the root and of every render tree, recursively).
    float contentsScale() const;
    void setContentsScale(float scale);
    float bitmapScale() const;
    void setBitmapScale(float scale);
    float textScale() const;
    void setTextScale(float scale);
    float appliedContentsScale() const;
    float appliedBitmapScale() const;
    float appliedTextScale() const;

    // --- Submission. Each answers false when nothing was taken (stopped manager, bad key).
    bool setProperty(YGLObject* object, YObject* value, int32_t key);
    bool animateProperty(YGLObject* object, YObject* from, YObject* to, int32_t key, bool fromCurrent, float duration,
                         float delay, bool replaceRunning);
    bool animatePropertyWithCurve(YGLObject* object, YObject* from, YObject* to, int32_t key, bool fromCurrent,
                                  float duration, float delay, bool replaceRunning, const YGLAnimationCurve& curve);
    // Takes effect from the next frame without waiting for a commit; retargets a running animation
    // of the key.
    bool animatePropertyImmediately(YGLObject* object, YObject* from, YObject* to, int32_t key, bool fromCurrent,
                                    float duration, float delay, const YGLAnimationCurve& curve);
    // Keeps the object alive until the first step after the next commit, so that it dies on the
    // drawing thread. With transactions off it keeps nothing.
    bool releaseLater(YObject* object);
    // What destructors of drawing objects hand their back-end resources (textures, models,
    // effects, frame buffers) to before dropping their own reference. False when the manager
    // takes nothing (stopped, transactions off): the caller's reference is then the last and the
    // resource goes at once.
    bool releaseOnRenderThread(YObject* resource) { return releaseLater(resource); }
    // Applies at once through the object's setValueForProperty, with nothing queued.
    bool applyPropertyNow(YGLObject* object, YObject* value, int32_t key);

    // --- Reading.
    // The newest submitted value of the object's key (requested table, main, working), else the
    // applied one; a value of another class reads as none.
    template <class T> YSmartPtr<T> propertyValue(const YGLObject* object, int32_t key) const
    {
        YSmartPtr<YObject> value = pendingValue(object, key, true);
        return YCast<T>(value.get());
    }
    // The same search with no fallback to the applied value.
    template <class T> YSmartPtr<T> pendingValueOf(const YGLObject* object, int32_t key) const
    {
        YSmartPtr<YObject> value = pendingValue(object, key, false);
        return YCast<T>(value.get());
    }
    YSmartPtr<YMutableArray> pendingMutableArray(const YGLObject* object, int32_t key) const
    {
        return pendingValueOf<YMutableArray>(object, key);
    }
    // Only the applied value.
    template <class T> YSmartPtr<T> appliedPropertyValue(const YGLObject* object, int32_t key) const
    {
        YSmartPtr<YObject> value = appliedValue(object, key);
        return YCast<T>(value.get());
    }
    YSmartPtr<YObject> pendingValue(const YGLObject* object, int32_t key, bool fallBackToApplied) const;
    YSmartPtr<YObject> appliedValue(const YGLObject* object, int32_t key) const;
    // Whether any running entry of the object for the key is in a table.
    bool isAnimating(const YGLObject* object, int32_t key) const;
    // Whether any entry of the object for the key is active (running) in a table.
    bool hasActiveTransaction(const YGLObject* object, int32_t key) const { return isAnimating(object, key); }

    // --- Children (property 1 of scene objects, copy on write) and renderers (property 3 of
    // the holder).
    bool addChild(YGLSceneObject* parent, YGLSceneObject* child);
    bool addChildren(YGLSceneObject* parent, const YArray* children);
    bool removeChild(YGLSceneObject* parent, YGLSceneObject* child);
    bool removeAllChildren(YGLSceneObject* parent);
    // The parent as pending changes will leave it.
    YSmartPtr<YGLSceneObject> parentOf(const YGLSceneObject* child) const;
    YSmartPtr<YArray> renderers() const;
    bool addRenderer(YGLSceneObject* tree);
    bool removeRenderer(YGLSceneObject* tree);
    bool removeAllRenderers();
    YGLRenderersHolder* renderersHolder() const { return renderersHolder_.get(); }
    YGLSceneObject* root() const { return root_.get(); }

    // --- Control. Stop modes: 1 end value, 2 start value, 3 keep the current value, 4 drop.
    bool stopAnimations(YGLObject* object, int32_t key, int32_t mode);
    bool stopAnimationsNow(YGLObject* object, int32_t key, int32_t mode);
    // Removes every entry of the object for the key without applying or telling anyone.
    bool cancelTransactions(YGLObject* object, int32_t key);
    void setTransactionsEnabled(bool enabled);
    bool transactionsEnabled() const;
    void beginRenderThreadTransactions(bool suspendLayout);
    void endRenderThreadTransactions(bool resumeLayout);
    bool inRenderThreadTransactions() const;
    void scheduleCommit();
    // Moves the main table into the working table, whether or not a commit was scheduled.
    void commitTransactions();
    // Applies and advances the working table's entries (the drawing thread, once a frame).
    void stepTransactions();
    void setNeedsLayout(YGLSceneObject* object);

    // --- Picking colours: 24-bit identifiers that stand for scene objects, drawn in their colour
    // and found again from a pixel read back. Registrations are holder transactions, so a pixel
    // names an object only once its registration was committed and stepped.
    // Resizes `ids` to count and fills it with identifiers registered for the object; entries
    // left when the free identifiers ran out read 0, which names nothing.
    void allocateColorIds(YObject* object, int32_t count, std::vector<uint32_t>& ids);
    // Drops the registrations and frees the identifiers; nothing once stopped.
    void freeColorIds(const std::vector<uint32_t>& ids);
    // The same for an object that is going away: its applied mappings go at once, too.
    void freeColorIdsOfDyingObject(const YObject* object, const std::vector<uint32_t>& ids);
    // The identifier of a pixel's first three bytes (little-endian) and the object registered
    // for it in the applied table, or null.
    YObject* objectForColorPixel(const uint8_t pixel[3], uint32_t& id) const;
    // Red, green and blue from the identifier's three bytes, alpha 1.
    static void colorForId(uint32_t id, float rgba[4]);
    std::vector<YGLColorIdRanges::Range> freeColorIdRanges() const;

    // --- Text measuring, in pixels. With a bitmap through its drawing interface, else through the
    // manager's 1 x 1 scratch bitmap under the mutex; (0, 0) without a drawing interface, text or
    // font. The unconstrained form clips within 1,000,000 x 1,000,000.
    YSize textSize(const YString* text, const YFont* font, YBitmap* bitmap = nullptr);
    YSize textSizeWithConstraints(const YString* text, const YFont* font, YBitmap* bitmap, int32_t lineBreakMode,
                                  double maxWidth, double maxHeight);
    // The ink box of the first line in pixels, relative to its origin on the baseline with y
    // upward (a descender reaches below 0); all zero for what cannot be measured.
    YRect textImageBounds(const YString* text, const YFont* font, YBitmap* bitmap = nullptr);
    // Emptied first, then the typographic advance of each glyph in pixels, in text order, with
    // ligatures off so that each character keeps its own glyph; empty for what cannot be measured.
    void glyphWidths(const YString* text, const YFont* font, YTRawArray<double>& widths, YBitmap* bitmap = nullptr);
    // The scratch bitmap, made on first use.
    YBitmap* scratchBitmap();

    // --- Fonts for the current scales. The font itself when contentsScale × textScale is exactly
    // 1, else the same face at its size times that product; null for null.
    static YSmartPtr<YFont> scaledFont(const YFont* font, float contentsScale, float textScale);
    // Whether a font made by scaledFont still fits the scales: same name and style, size within 0.1.
    static bool fontMatchesScale(const YFont* scaled, const YFont* font, float contentsScale, float textScale);

    // --- Input (main thread). Events of other classes, keyboard events and events after stop are
    // dropped.
    void dispatchEvent(YGLEvent* event);
    // The passes run over one node and its subtree while passOn stays set.
    virtual void touchPass(YGLMultiTouchEvent* event, int64_t touchIndex, YGLSceneObject* node, YMutableArray* receivers,
                           bool& passOn)
    {
        routing_.touchPass(event, touchIndex, node, receivers, passOn);
    }
    virtual void handleMultiTouchEvent(YGLMultiTouchEvent* event) { routing_.handleMultiTouchEvent(event); }
    virtual void hoverPass(YGLMouseEvent* event, YGLSceneObject* node, bool& passOn)
    {
        routing_.hoverPass(event, node, passOn);
    }
    virtual void handleMouseEvent(YGLMouseEvent* event) { routing_.handleMouseEvent(event); }
    virtual void hiLevelPass(YGLHiLevelEvent* event, YGLSceneObject* node, bool& passOn)
    {
        routing_.hiLevelPass(event, node, passOn);
    }
    virtual void handleHiLevelEvent(YGLHiLevelEvent* event);
    virtual void handleKeyboardEvent(YGLEvent* event);
    // Hands touch i (or the whole event for -1) to the object; true when it took it.
    bool deliverTouch(YGLMultiTouchEvent* event, int64_t touchIndex, YGLSceneObject* object)
    {
        return routing_.deliverTouch(event, touchIndex, object);
    }
    // Feeds the object's recognisers, resetting those below one that has recognised.
    void runGestureRecognizers(YGLMultiTouchEvent* event, YGLSceneObject* object)
    {
        routing_.runGestureRecognizers(event, object);
    }
    // The previous holder is told; releasing (none) dispatches a move at the last pointer location
    // and then calls the capture-release callbacks.
    void setPointerCapture(YGLSceneObject* object);
    YGLSceneObject* pointerCapture() const { return routing_.pointerCapture(); }
    YGLSceneObject* hoveredObject() const { return routing_.hovered(); }
    YGLSceneObject* touchCapture() const { return routing_.touchCapture(); }
    // Whether a pass goes into the node whose hit test it passed, and then the node's children
    // (null for none).
    bool entersNode(const YGLSceneObject* node, YSmartPtr<YArray>& children) const;
    // Property 39 of the root: where the pointer was last seen.
    static constexpr int32_t kLastPointerKey = 39;

    // Called without arguments on the drawing thread when property 1 of the renderers holder is
    // applied. Owners append to it under the manager's mutex.
    YCallback<> contextCallbacks;
    // Called with a deferred high-level event that no render tree took.
    YCallback<YGLHiLevelEvent*> unhandledEventCallbacks;
    // Called without arguments after the pointer capture has been released.
    YCallback<> captureReleaseCallbacks;

    // The recursive mutex of the whole scene; objects take it around their compound operations.
    YMutexInline& mutex() const { return mutex_; }
    // Seconds on the clock of animations and frame timing (the monotonic clock seam).
    static double now();

protected:
    YGLRenderManager();

private:
    // Whether a frame that was asked for only by changed content may stay inside its damage:
    // called once the frame is prepared.
    bool drawsDamageOnly(bool whole);
    uint64_t sceneSignature();
    void drawPasses();
    bool acceptsKey(int32_t key, const char* operation) const;
    bool submit(YSmartPtr<YGLStateTransactionEntry> entry);
    void setScaleRecursively(int32_t key, float scale);
    float scaleFor(int32_t key, int index) const;
    float appliedScaleFor(int32_t key, int index) const;
    void flushPendingLayout();
    template <class F> void forEachShownTree(F&& visit);

    mutable YMutexInline mutex_;
    bool stopped_ = false;
    YGLRenderManagerRedraw redraw_;
    YGLRenderManagerFrameClock clock_;
    YGLRenderManagerLayout layout_;
    YSmartPtr<YGLRenderersHolder> renderersHolder_;
    bool transactionsEnabled_ = true;
    YGLRenderManagerTransactions transactions_;
    bool commitScheduled_ = false;
    YSmartPtr<YGLSceneObject> root_;
    YGLRenderManagerBackEnd backEnd_;
    // Routing state, touched only by routing and stop.
    YGLRenderManagerRouting routing_{*this};
    YGLRenderManagerPicking picking_;
    YGLRenderManagerText text_;
};
