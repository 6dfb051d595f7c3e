/*
 * Hosts the multi-viewer's OpenGL scene in a view and stands between that scene and the viewer
 * object. Life runs in a fixed order: initWithFrame records the settings and loads the images,
 * prepareOpenGL creates the scene once a context exists, and cleanup takes it apart. Frames come
 * from the view's frame callback or from drawOpenGL, and both end in renderFrame. Calls from the
 * viewer go down to the scene through withScene, while the scene's signals come back through the
 * handlers at the end and on to the viewer. The methods here that set up, draw or resize the scene
 * hold the context's lock while they do so.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVImages.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include <mutex>
#include <vector>

const YClassName HVMVRendererViewOpenGL::kClassName = "HVMVRendererViewOpenGL";

// Each name is both the file name without its ending and the dictionary key.
// updateBitmapsWithCurrentBSScale looks the images up by the same strings, so a renamed entry must
// be changed there too.
const char* const HVMVRendererViewOpenGL::kImageNames[kImageCount] = {
    "mv_spinner", "mv_small_spinner", "mv_error", "mv_shadow", "mv_pagecontrol_dot_normal_on",
    "mv_pagecontrol_dot_hovered_on", "mv_pagecontrol_dot_pushed_on", "mv_pagecontrol_dot_normal_off",
    "mv_pagecontrol_dot_hovered_off", "mv_pagecontrol_dot_pushed_off", "mv_pagecontrol_arrow_first_normal",
    "mv_pagecontrol_arrow_first_hovered", "mv_pagecontrol_arrow_first_pushed", "mv_pagecontrol_arrow_last_normal",
    "mv_pagecontrol_arrow_last_hovered", "mv_pagecontrol_arrow_last_pushed", "mv_pagecontrol_arrow_left_normal",
    "mv_pagecontrol_arrow_left_hovered", "mv_pagecontrol_arrow_left_pushed", "mv_pagecontrol_arrow_right_normal",
    "mv_pagecontrol_arrow_right_hovered", "mv_pagecontrol_arrow_right_pushed", "mv_notifier_bg"};

namespace {

const char* const kHVMVRendererViewOpenGLTag = "MVRendererOpenGL";

YSmartPtr<YColor> sceneColor(const HVColorValue& value)
{
    return YColor::colorWithFloatRGBA(float(value.red), float(value.green), float(value.blue), float(value.alpha));
}

// The fallback serves when there is no dictionary or the value is not a number, which lets
// createRenderer work with settings that were never given.
double numberProperty(YDictionary* properties, const char* key, double fallback)
{
    auto* number = properties ? YCastPtr<YNumber>(properties->objectForKey(YStr(key).get())) : nullptr;
    return number ? number->doubleValue() : fallback;
}

} // namespace

HVMVRendererViewOpenGL::HVMVRendererViewOpenGL()
    : HVOpenGLView(YRect{0, 0, 0, 0}, [] {
          // No depth buffer: the scene draws in painter's order.
          YGLHostPixelFormat format;
          format.depthSize = 0;
          return format;
      }()),
      properties_(YMutableDictionary::dictionary())
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "init.");
    // Frames may be asked for before the scene exists; renderFrame returns at once while renderer_
    // is null.
    setFrameCallback([this] { renderFrame(); });
}

HVMVRendererViewOpenGL::~HVMVRendererViewOpenGL()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "dealloc.");
    // Needed when the view goes away without cleanup, since the observer's lambda holds a plain
    // pointer to this view. After cleanup the id is 0 and nothing is removed twice. The
    // application object may already be gone by now, hence the second test.
    if (screenObserver_ && HVApplication::shared()) HVApplication::shared()->removeScreenObserver(screenObserver_);
}

void* HVMVRendererViewOpenGL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVMVRendererView::kClassName)
        return const_cast<MHVMVRendererView*>(static_cast<const MHVMVRendererView*>(this));
    return HVOpenGLView::cast(name);
}

YObject* HVMVRendererViewOpenGL::create() { return new HVMVRendererViewOpenGL; }

void HVMVRendererViewOpenGL::reportError(const char* text)
{
    if (viewer_) viewer_->rendererInitError(YStr(text).get());
}

// --- Creation and life.

void HVMVRendererViewOpenGL::initWithFrame(YRect frame, YDictionary* properties, HVMVCocoaViewer* viewer)
{
    // Set before the images are loaded: loadBitmap reports a failure through viewer_, and without
    // it the error would be dropped.
    viewer_ = viewer;
    setFrame(frame);
    // Copies only the settings createRenderer will need. A key that is absent stays absent, so the
    // fallback given there applies.
    for (const char* key : {"initialItemsCount", "multiViewerGridItemWidth", "multiViewerShowServerInfo", "multiViewerShowUserIcon"})
        if (YObject* value = properties ? properties->objectForKey(YStr(key).get()) : nullptr)
            properties_->setObjectForKey(value, YStr(key).get());
    // The images are read now: a missing one makes the bridge give this view up at once. The
    // scene itself needs the view's context, made once the view is in its window; nothing here
    // may make the view's toolkit widget before that (on its own it would show as a window of
    // its own, and its context would go when the widget moves into the real window, taking the
    // scene's GL objects with it).
    loadBitmaps();
}

void HVMVRendererViewOpenGL::prepareOpenGL()
{
    // There is no viewer before initWithFrame or after cleanup, and then no scene is made.
    if (!viewer_) return;
    if (renderer_) {
        // The scene's GL objects live in the first context; a later one cannot take them over.
        YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelWarn, "the OpenGL context was made again.");
        return;
    }
    if (!registeredDraggedTypes()) registerForDraggedTypes(YArray::arrayWithObject(YStr("application/hvservers").get()).get());
    createRenderer();
    // Comes after the scene is made, because it ends in updateRendererFrame, which has no effect
    // without one.
    restartDrawing();
}

void HVMVRendererViewOpenGL::createRenderer()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "creating renderer.");
    YGLContextParams params;
    params.initDefaults();
    params.contentsScale = backingScale();
    context_ = YGLOSXOpenGLContext::create(params, openGLContext());
    if (!context_) {
        reportError("Required OpenGL PF not found");
        return;
    }
    // Held to the end of the method, while updateBitmapsWithCurrentBSScale and updateAppearance
    // below lock the same context again. The context's lock must therefore allow one thread to
    // take it more than once.
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    renderer_ = YMake<HVGLMultiViewerRenderer>(context_.get());
    // A target that keeps its pixels lets a frame of changed tiles draw only those, and only
    // that area is shown again: a wall of busy computers otherwise draws and sends the whole
    // window for each tile's change.
    if (YGLRenderManager* manager = renderer_->renderManager()) {
        manager->setKeepsTarget(keepsTarget());
        manager->setTargetOpaque(targetIsOpaque());
    }
    // These values include changes made since initWithFrame, because the setters below write to
    // properties_ as well. Without a stored value the scene starts with no items, a width of 0.5
    // and both the information and the icon shown.
    renderer_->setItemsCount(int32_t(numberProperty(properties_.get(), "initialItemsCount", 0)));
    renderer_->setGridItemWidth(numberProperty(properties_.get(), "multiViewerGridItemWidth", 0.5));
    renderer_->setServerInfoVisible(numberProperty(properties_.get(), "multiViewerShowServerInfo", 1) != 0);
    renderer_->setUserIconVisible(numberProperty(properties_.get(), "multiViewerShowUserIcon", 1) != 0);
    setSwapInterval(1);
    updateBitmapsWithCurrentBSScale();
    // Remembered together with the first colouring, so the first drawOpenGL does not take the
    // current theme for a change.
    wasDarkTheme_ = HVColor::isDarkTheme();
    updateAppearance();
    renderer_->itemScaleChanged.add(this, &HVMVRendererViewOpenGL::itemScaleChanged);
    renderer_->pageNumberChanged.add(this, &HVMVRendererViewOpenGL::pageNumberChanged);
    renderer_->slideshowStopped.add(this, &HVMVRendererViewOpenGL::slideshowStopped);
    renderer_->selectedItemChanged.add(this, &HVMVRendererViewOpenGL::selectedItemChanged);
    renderer_->itemDoubleClicked.add(this, &HVMVRendererViewOpenGL::itemDoubleClicked);
    renderer_->itemRemoved.add(this, &HVMVRendererViewOpenGL::itemRemoved);
    // The returned id is what cleanup or the destructor needs to remove the observer.
    screenObserver_ = HVApplication::shared()->addScreenObserver([this] { screensChanged(); });
}

// Stops the sources of new work first, then takes the scene apart, and forgets the viewer last. A
// second call finds nothing left to release.
void HVMVRendererViewOpenGL::cleanup()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "cleanup.");
    stopDrawing();
    // Drops the lambda that points to this view, so no later frame can call into it.
    setFrameCallback(nullptr);
    if (screenObserver_) HVApplication::shared()->removeScreenObserver(screenObserver_);
    screenObserver_ = 0;
    if (renderer_) {
        // The scene gives up its GL objects while the context is locked. The lock is released
        // before context_ is cleared, so the context is not unlocked through a pointer already
        // dropped.
        if (context_) context_->lock();
        renderer_->cleanup();
        if (context_) context_->unlock();
    }
    // The scene was built on the context's plain pointer, so it is let go before the context.
    renderer_ = nullptr;
    context_ = nullptr;
    viewer_ = nullptr;
}

void HVMVRendererViewOpenGL::restartDrawing()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "restart drawing.");
    // Must be set before updateRendererFrame, which does nothing while drawing is disabled.
    drawingEnabled_ = true;
    startFrames();
    updateRendererFrame();
}

void HVMVRendererViewOpenGL::stopDrawing()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "stop drawing.");
    stopFrames();
    // Stopping the frame callbacks is not enough, as the toolkit can still ask for drawOpenGL;
    // this flag turns those calls away too.
    drawingEnabled_ = false;
}

// --- Images and colours.

void HVMVRendererViewOpenGL::loadBitmaps()
{
    normalBitmaps_ = YMutableDictionary::dictionary();
    // Stays null when 2x images are not available. loadBitmap then stops after the 1x file and
    // updateBitmapsWithCurrentBSScale keeps to the normal set.
    hidpiBitmaps_ = hidpiAvailable_ ? YMutableDictionary::dictionary() : nullptr;
    // Forgets which set the scene was given, so the next update hands over the new one.
    currentBitmaps_ = nullptr;
    imageError_ = false;
    // Ends at the first failure, so the viewer hears of one error rather than one for each
    // remaining image.
    for (const char* name : kImageNames)
        if (!loadBitmap(name)) return;
}

namespace {

// A file of the resource folder decoded into the drawing platform's bitmap, or null (logged).
YSmartPtr<YBitmap> loadImage(const std::string& fileName)
{
    return HVMVImages::loadBitmap(fileName, kYBitmapFormatBGRA32, kHVMVRendererViewOpenGLTag);
}

} // namespace

// Loads "mv_error.png" and, when the 2x set is in use, "mv_error_2x.png" for the name "mv_error".
// Both go under the plain name, each in its own dictionary, so later lookups need not know the
// scale. False means the viewer has already been told.
bool HVMVRendererViewOpenGL::loadBitmap(const char* name)
{
    const std::string normalName = std::string(name) + ".png";
    YSmartPtr<YBitmap> normal = loadImage(normalName);
    if (!normal) {
        YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelWarn, "normal image loading error: %s.", normalName.c_str());
        reportError("Aux/Normal image load error");
        return false;
    }
    normalBitmaps_->setObjectForKey(normal.get(), YStr(name).get());
    if (!hidpiBitmaps_) return true;
    const std::string hidpiName = std::string(name) + "_2x.png";
    YSmartPtr<YBitmap> hidpi = loadImage(hidpiName);
    // A 2x image is twice its 1x twin (one pixel less for those stretched from their middle
    // pixel), or the scene would draw it at the wrong size.
    auto twice = [](int64_t hi, int64_t lo) { return hi == 2 * lo || hi == 2 * lo - 1; };
    // Width and height are checked separately: for a 1x image of 16 by 16, a 2x image of 32 by 31
    // passes and one of 30 by 32 does not. A missing 2x file fails here as well, so both cases
    // share the message below.
    const bool sized = hidpi && twice(hidpi->size().width, normal->size().width) && twice(hidpi->size().height, normal->size().height);
    if (!sized) {
        YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelWarn, "HIDPI image loading error: %s.", hidpiName.c_str());
        reportError("Aux/HIDPI image load error");
        return false;
    }
    hidpiBitmaps_->setObjectForKey(hidpi.get(), YStr(name).get());
    return true;
}

void HVMVRendererViewOpenGL::updateBitmapsWithCurrentBSScale()
{
    // Only a scale of exactly 2 selects the 2x set; any other scale, or a view without a window,
    // uses the normal one.
    const bool hidpi = hidpiBitmaps_ && window() && window()->backingScaleFactor() == 2.0;
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "updating bitmaps, use %s bitmaps now.", hidpi ? "HIDPI" : "normal");
    YMutableDictionary* chosen = hidpi ? hidpiBitmaps_.get() : normalBitmaps_.get();
    // Does nothing when the scene already has the chosen set, so it can be called on every scale
    // or screen change without handing the same images over again.
    if (!renderer_ || !context_ || !chosen || chosen == currentBitmaps_.get()) return;
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "updating.");
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    auto image = [chosen](const char* name) { return YCastPtr<YBitmap>(chosen->objectForKey(YStr(name).get())); };
    renderer_->setSpinnerBitmap(image("mv_spinner"));
    renderer_->setSmallSpinnerBitmap(image("mv_small_spinner"));
    renderer_->setErrorBitmap(image("mv_error"));
    renderer_->setShadowBitmap(image("mv_shadow"));
    // The order here is the scene's and differs from kImageNames: normal, pushed, hovered, with
    // the unlit dot before the lit one. Six dots and a null entry fill places 0 to 6, and the
    // arrows follow, three each, from place 7. The pushed right arrow is thus at 7 + 2 * 3 + 1 =
    // 14, and the list holds 19 entries.
    std::vector<YBitmap*> pageControl = {
        image("mv_pagecontrol_dot_normal_off"), image("mv_pagecontrol_dot_pushed_off"), image("mv_pagecontrol_dot_hovered_off"),
        image("mv_pagecontrol_dot_normal_on"), image("mv_pagecontrol_dot_pushed_on"), image("mv_pagecontrol_dot_hovered_on"),
        nullptr};
    for (const char* arrow : {"first", "left", "right", "last"})
        for (const char* state : {"normal", "pushed", "hovered"})
            pageControl.push_back(image((std::string("mv_pagecontrol_arrow_") + arrow + "_" + state).c_str()));
    renderer_->setPageControlBitmaps(pageControl);
    renderer_->setBackground(YColor::colorWithRGBA(255, 255, 255, 255).get());
    renderer_->setInfoPanelBackground(image("mv_notifier_bg"));
    currentBitmaps_ = chosen;
}

// Reads the theme's current colours and gives them all to the scene anew. It runs when the scene
// is made and again when drawOpenGL notices another theme.
void HVMVRendererViewOpenGL::updateAppearance()
{
    if (!renderer_ || !context_) return;
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    renderer_->setBackground(sceneColor(HVColor::mvBackgroundColor()).get());
    renderer_->setPageFadeColor(sceneColor(HVColor::mvBackgroundColor()).get());
    renderer_->setTitleColor(sceneColor(HVColor::mvItemTitleColor()).get());
    renderer_->setPageLabelColor(sceneColor(HVColor::mvItemTitleColor()).get());
    renderer_->setSubtitleColor(sceneColor(HVColor::mvItemSubtitleColor()).get());
    renderer_->setPlaceholderColor(sceneColor(HVColor::mvItemPlaceholderColor()).get());
    // The grid's message ("No computers") reads as the titles do, on either theme's background.
    if (YGLTextLabel* message = renderer_->errorLabel()) message->setTextColor(sceneColor(HVColor::mvItemTitleColor()).get());
}

// --- Drawing.

void HVMVRendererViewOpenGL::drawOpenGL()
{
    if (!drawingEnabled_) return;
    // The last frame is compared field by field, so the scene is laid out again only after the
    // view has moved or changed size, and before that size is first drawn.
    if (frame().x != oldFrame_.x || frame().y != oldFrame_.y || frame().width != oldFrame_.width ||
        frame().height != oldFrame_.height) {
        oldFrame_ = frame();
        updateRendererFrame();
    }
    // A theme change is seen when the view is drawn next.
    if (HVColor::isDarkTheme() != wasDarkTheme_) {
        wasDarkTheme_ = HVColor::isDarkTheme();
        updateAppearance();
    }
    renderFrame();
}

// Called for each frame callback and by drawOpenGL. When the scene reports that it drew nothing,
// the buffer is left unflushed and the picture on screen stays.
void HVMVRendererViewOpenGL::renderFrame()
{
    if (!drawingEnabled_ || !renderer_ || !context_) return;
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    if (renderer_->renderFrame()) {
        YGLRenderManager* manager = renderer_->renderManager();
        // A partial frame shows only the area it drew; otherwise a null pointer is passed and the
        // whole buffer is shown. Without a render manager the frame counts as whole.
        const YIntRect area = manager ? manager->lastFrameClip() : YIntRect{};
        flushBuffer(manager && manager->lastFrameWasPartial() ? &area : nullptr);
        ++swappedFrames_;
    }
}

// Only asks for a redraw; the next frame does the drawing. It matters with a kept target, where an
// ordinary frame may draw just the changed tiles and rely on the rest still being there.
void HVMVRendererViewOpenGL::targetInvalidated()
{
    if (YGLRenderManager* manager = renderer_ ? renderer_->renderManager() : nullptr) manager->setNeedsRedraw();
}

void HVMVRendererViewOpenGL::updateRendererFrame()
{
    if (!drawingEnabled_ || !renderer_ || !context_) return;
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    // A view outside a window is laid out at scale 1.
    const float scale = window() ? float(window()->backingScaleFactor()) : 1.0f;
    renderer_->setFrame(scale, 1.0f, 1.0f, bounds());
    renderer_->commitTransactions();
}

// The images are chosen first and the scene's scale is set next. Moving the window from a 1x to a
// 2x screen switches to the 2x set, if loaded, and then passes 2 to the scene.
void HVMVRendererViewOpenGL::viewDidChangeBackingProperties()
{
    HVOpenGLView::viewDidChangeBackingProperties();
    if (!drawingEnabled_) return;
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "backing store changed, new scale: %.3f.",
         window() ? window()->backingScaleFactor() : 1.0);
    updateBitmapsWithCurrentBSScale();
    updateRendererFrame();
}

void HVMVRendererViewOpenGL::screensChanged()
{
    // A view whose drawing was stopped is left alone, because restartDrawing below would switch it
    // on again.
    if (!renderer_ || !drawingEnabled_) return;
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "display reconfigured.");
    stopDrawing();
    updateBitmapsWithCurrentBSScale();
    // Also passes the window's present scale and bounds to the scene, so no separate
    // updateRendererFrame is needed.
    restartDrawing();
}

// --- The bridge's calls.

void HVMVRendererViewOpenGL::setItemsCount(int64_t count)
{
    properties_->setObjectForKey(YNumber::numberWithLongLong(count).get(), YStr("initialItemsCount").get());
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setItemsCount(int32_t(count)); });
}

void HVMVRendererViewOpenGL::setGridItemWidth(double width)
{
    properties_->setObjectForKey(YNumber::numberWithDouble(width).get(), YStr("multiViewerGridItemWidth").get());
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setGridItemWidth(width); });
}

void HVMVRendererViewOpenGL::setServerInfoVisible(bool visible)
{
    properties_->setObjectForKey(YNumber::numberWithBool(visible).get(), YStr("multiViewerShowServerInfo").get());
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setServerInfoVisible(visible); });
}

void HVMVRendererViewOpenGL::setUserIconVisible(bool visible)
{
    properties_->setObjectForKey(YNumber::numberWithBool(visible).get(), YStr("multiViewerShowUserIcon").get());
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setUserIconVisible(visible); });
}

// The const is cast away only because the scene's setter takes a non-const string.
void HVMVRendererViewOpenGL::setErrorString(const YString* text)
{
    withScene([&](HVGLMultiViewerRenderer* scene) {
        scene->setErrorText(const_cast<YString*>(text));
        // The scene makes the message's label on its first text.
        if (YGLTextLabel* message = scene->errorLabel()) message->setTextColor(sceneColor(HVColor::mvItemTitleColor()).get());
    });
}

void HVMVRendererViewOpenGL::zoomSelectedItem()
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->zoomSelectedItem(); });
}

void HVMVRendererViewOpenGL::removeSelectedItem()
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->removeSelectedItem(); });
}

// Gives -1 while there is no scene, so callers must test the result before using it as an index.
int32_t HVMVRendererViewOpenGL::indexOfSelectedItem() const { return renderer_ ? renderer_->selectedIndex() : -1; }

MHVPRenderer* HVMVRendererViewOpenGL::rendererForItem(int32_t index)
{
    // The scene keeps the item, and with it the renderer, alive.
    return renderer_ ? renderer_->rendererForItem(index).get() : nullptr;
}

// The scene's setters for single items take the index first, the reverse of the order used here.
void HVMVRendererViewOpenGL::setTitle(const YString* title, int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setTitle(index, const_cast<YString*>(title)); });
}

void HVMVRendererViewOpenGL::setSubtitle(const YString* subtitle, int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setSubtitle(index, const_cast<YString*>(subtitle)); });
}

void HVMVRendererViewOpenGL::setUserIcon(YBitmap* icon, int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setUserIcon(index, icon); });
}

void HVMVRendererViewOpenGL::setSpinnerVisibility(bool visible, int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setSpinnerVisible(index, visible); });
}

// This is the tile's error icon; the user's icon has its own setters, setUserIcon for the picture
// and setUserIconVisible for all tiles.
void HVMVRendererViewOpenGL::setIconVisibility(bool visible, int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setErrorIconVisible(index, visible); });
}

void HVMVRendererViewOpenGL::startFBReloadForItem(int32_t index)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->startFramebufferReload(index); });
}

void HVMVRendererViewOpenGL::slideshowPrevPage()
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->previousPage(); });
}

void HVMVRendererViewOpenGL::slideshowNextPage()
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->nextPage(); });
}

void HVMVRendererViewOpenGL::slideshowSetPeriod(double seconds)
{
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->setSlideshowPeriod(seconds); });
}

// --- The scene's callbacks: posted, so they may arrive after cleanup.

void HVMVRendererViewOpenGL::itemScaleChanged(int32_t index, float scale)
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "scale changed to %.3f for item: %d.", double(scale), int(index));
    if (viewer_) viewer_->rendererItemScaleChanged(index, scale);
}

// The number is how many pages there are, not which page is showing.
void HVMVRendererViewOpenGL::pageNumberChanged(int32_t count)
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "page number changed: %d.", int(count));
    if (viewer_) viewer_->rendererPageCountChanged(count);
}

// Tells the viewer that the slideshow ended on the scene's side, so that it can bring its own
// state into line.
void HVMVRendererViewOpenGL::slideshowStopped()
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "slideshow stopped by renderer.");
    if (viewer_) viewer_->rendererSlideshowCanceled();
}

// The index goes on exactly as the scene gave it, with no range check here.
void HVMVRendererViewOpenGL::selectedItemChanged(int32_t index)
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "selected item changed: %d.", int(index));
    if (viewer_) viewer_->rendererSelectedItemChanged(index);
}

void HVMVRendererViewOpenGL::itemDoubleClicked(int32_t index)
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "item double-clicked: %d.", int(index));
    if (viewer_) viewer_->rendererItemDoubleClicked(index);
}

// Changes nothing in the view's own state: the recorded initialItemsCount stays as setItemsCount
// last left it.
void HVMVRendererViewOpenGL::itemRemoved(int32_t index)
{
    YLog(kHVMVRendererViewOpenGLTag, this, kYLogLevelDebug, "item removed: %d.", int(index));
    if (viewer_) viewer_->rendererItemRemoved(index);
}
