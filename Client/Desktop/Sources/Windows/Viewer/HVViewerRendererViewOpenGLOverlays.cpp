// What the renderer view shows over the remote screen (notifiers, the connection-information
// panel, the dimmer, the recording indicator, the cursor) and the settings it follows.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const kHVViewerRendererViewOpenGLOverlaysTag = "ViewerOpenGLView";

// White false leaves textColor out of the dictionary altogether, so a caller that wants another
// colour has to add it, as showMappedShortcutNotifier does.
struct OverlaysNotifierStyle {
    const char* background;
    int32_t position;
    bool white;
    double top, bottom, left, right;
};

constexpr OverlaysNotifierStyle kOverlaysClipboardStyle{"tooltip_bg", 4, true, 10, 10, 20, 20};
constexpr OverlaysNotifierStyle kOverlaysIconStyle{"tooltip_bg", 0, false, 20, 20, 20, 20};

// Builds a new dictionary on each call, so a caller may add or replace keys, such as textColor or
// marginBottom, without touching the shared constant styles.
YSmartPtr<YMutableDictionary> overlaysStyle(const OverlaysNotifierStyle& s)
{
    YSmartPtr<YMutableDictionary> style = YMake<YMutableDictionary>();
    // The background is the one optional part here: when platformImage gives no image, the key is
    // left out and the rest of the style is still filled in.
    if (YSmartPtr<YBitmap> image = HVViewerRendererViewOpenGL::platformImage(s.background))
        style->setObjectForKey(image.get(), YStr("background").get());
    style->setObjectForKey(YNumber::numberWithInt(s.position).get(), YStr("position").get());
    if (s.white) style->setObjectForKey(YColor::colorWithRGBA(255, 255, 255, 255).get(), YStr("textColor").get());
    const std::pair<const char*, double> paddings[] = {
        {"paddingTop", s.top}, {"paddingBottom", s.bottom}, {"paddingLeft", s.left}, {"paddingRight", s.right}};
    for (const auto& [key, value] : paddings) style->setObjectForKey(YNumber::numberWithDouble(value).get(), YStr(key).get());
    return style;
}

// The fallback answers both when there is no settings object and when no number is found under the
// key. A stored false is still a value, so it wins over a fallback of true.
bool overlaysSetting(const char* key, bool fallback)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YNumber> value = settings ? YAppSettings::numberForKey(settings.get(), YStr(key).get()) : nullptr;
    return value ? value->boolValue() : fallback;
}

// Straight RGBA bytes of a 32-bit bitmap, rows from the top; empty for other formats.
std::vector<uint8_t> overlaysCursorPixels(YBitmap* bitmap)
{
    const YIntSize size = bitmap->size();
    const YBitmapPixelFormat format = bitmap->pixelFormat();
    // Only four-byte pixels in RGBA or BGRA order with actual pixel memory get past this check,
    // because the loop below reads four bytes per pixel and knows just these two orders.
    if (size.width <= 0 || size.height <= 0 || bitmap->bytesPerPixel() != 4 || !bitmap->pixels() ||
        (format != kYBitmapFormatRGBA32 && format != kYBitmapFormatBGRA32))
        return {};
    // The result is packed without padding between rows: a 32 x 32 cursor takes 32 * 32 * 4 = 4096
    // bytes. Source rows may be laid out differently, which is why each is looked up through
    // pixelsOfRow.
    std::vector<uint8_t> rgba(size_t(size.width * size.height * 4));
    for (int64_t y = 0; y < size.height; ++y) {
        // A flipped bitmap is read from its last row upwards so that the output starts at the top.
        // With a height of 32, output row 0 comes from source row 31 and output row 31 from source
        // row 0.
        const uint8_t* row = bitmap->pixelsOfRow(bitmap->isFlipped() ? size.height - 1 - y : y);
        uint8_t* out = rgba.data() + y * size.width * 4;
        for (int64_t x = 0; x < size.width; ++x, row += 4, out += 4) {
            const bool bgra = format == kYBitmapFormatBGRA32;
            // BGRA differs from RGBA in bytes 0 and 2 alone, so those two trade places while green
            // and alpha are copied straight. The BGRA bytes 10, 20, 30, 255 become 30, 20, 10,
            // 255.
            out[0] = row[bgra ? 2 : 0];
            out[1] = row[1];
            out[2] = row[bgra ? 0 : 2];
            out[3] = row[3];
        }
    }
    return rgba;
}

} // namespace

// Makes the file-local conversion available through the class. Both a null bitmap and an
// unsupported format come back as an empty vector, so callers must check for emptiness before
// using the pixels.
std::vector<uint8_t> HVViewerRendererViewOpenGL::cursorPixels(YBitmap* bitmap)
{
    return bitmap ? overlaysCursorPixels(bitmap) : std::vector<uint8_t>{};
}

// --- Notifiers.

void HVViewerRendererViewOpenGL::showTextNotifier(const char* log, const char* text, double hold, bool always)
{
    // With always set, neither the clipboard setting nor the drawing state can hold the message
    // back; the renderer check further down still applies. Otherwise both must allow it, and a
    // suppressed message isn't logged either.
    if (!always && (!clipboardNotifier_ || !isDrawingEnabled())) return;
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "show %s notifier.", log);
    if (renderer_)
        renderer_->showNotifier(YStr(text).get(), overlaysStyle(kOverlaysClipboardStyle).get(), 0, hold, 0.5);
}

void HVViewerRendererViewOpenGL::showClipboardSendingNotifier()
{
    showTextNotifier("ClipboardSending", "Sending Clipboard...", 1.0, false);
}

void HVViewerRendererViewOpenGL::showClipboardSendErrorNotifier()
{
    showTextNotifier("ClipboardSendError", "Clipboard Sending Error!", 2.0, false);
}

void HVViewerRendererViewOpenGL::showClipboardSentNotifier()
{
    showTextNotifier("ClipboardSent", "Clipboard Sent", 1.0, false);
}

void HVViewerRendererViewOpenGL::showClipboardReceivingNotifier()
{
    showTextNotifier("ClipboardReceiving", "Receiving Clipboard...", 1.0, false);
}

void HVViewerRendererViewOpenGL::showClipboardReceivingErrorNotifier()
{
    showTextNotifier("ClipboardReceivingError", "Clipboard Receiving Error!", 2.0, true);
}

void HVViewerRendererViewOpenGL::showClipboardReceivedNotifier()
{
    showTextNotifier("ClipboardReceived", "Clipboard Received", 1.0, false);
}

// Checks for the renderer but not for the drawing state, so callers that must stay silent while
// drawing is disabled test isDrawingEnabled themselves first, as the observing and lock notifiers
// do.
void HVViewerRendererViewOpenGL::showIconNotifier(const char* icon, double hold)
{
    if (!renderer_) return;
    renderer_->showIconNotifier(platformImage(icon).get(), YStr("").get(), overlaysStyle(kOverlaysIconStyle).get(), 0, hold,
                                0.5);
}

void HVViewerRendererViewOpenGL::showObservingNotifier()
{
    if (!isDrawingEnabled()) return;
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "show Observing notifier.");
    showIconNotifier("notifier_observe", 1.5);
}

void HVViewerRendererViewOpenGL::showRemoteAppUnavailableNotifier()
{
    // Passes always, since this message has nothing to do with the clipboard and the user's
    // clipboard notifier setting must not silence it.
    showTextNotifier("RemoteAppUnavailable", "RemoteApp is not available here: showing the whole desktop", 6.0, true);
}

void HVViewerRendererViewOpenGL::showRecordingCutShortNotifier()
{
    showTextNotifier("RecordingCutShort", "The recording was cut short: it ends here", 6.0, true);
}

void HVViewerRendererViewOpenGL::showLockStateChangedNotifier(bool locked)
{
    if (!isDrawingEnabled()) return;
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "show LockStateChanged notifier.");
    showIconNotifier(locked ? "notifier_lock" : "notifier_unlock", 1.5);
}

void HVViewerRendererViewOpenGL::showMappedShortcutNotifier(const YString* text)
{
    if (!renderer_) return;
    // White is false here so that overlaysStyle sets no text colour; the dark one is added below.
    OverlaysNotifierStyle s{"shortcut_tooltip_bg", 6, false, 10, 10, 20, 20};
    YSmartPtr<YMutableDictionary> style = overlaysStyle(s);
    style->setObjectForKey(YColor::colorWithRGBA(34, 34, 34, 255).get(), YStr("textColor").get());
    renderer_->showNotifier(const_cast<YString*>(text), style.get(), 0, 1.0, 0.3);
}

void HVViewerRendererViewOpenGL::showCombiningStringNotifier(const YString* text)
{
    if (!renderer_) return;
    // Null and empty text both mean that nothing is being composed any more, so the overlay is
    // taken down instead of being drawn empty.
    if (!text || text->length() == 0) {
        renderer_->hideCombiningString();
        return;
    }
    YSmartPtr<YMutableDictionary> style = overlaysStyle({"combining_tooltip_bg", 5, true, 10, 10, 10, 10});
    // The bottom margin isn't part of OverlaysNotifierStyle, so it's added to the finished
    // dictionary for this overlay alone.
    style->setObjectForKey(YNumber::numberWithDouble(50).get(), YStr("marginBottom").get());
    renderer_->showCombiningString(const_cast<YString*>(text), style.get());
}

void HVViewerRendererViewOpenGL::showConnectionInfoPanel(YBitmap* icon, const YString* title, const YString* subtitle,
                                                         const YString* details)
{
    if (renderer_)
        renderer_->showConnectionInfoPanel(icon, const_cast<YString*>(title), const_cast<YString*>(subtitle),
                                           const_cast<YString*>(details));
}

void HVViewerRendererViewOpenGL::hideConnectionInfoPanel()
{
    if (renderer_) renderer_->hideConnectionInfoPanel();
}

// Called back from the renderer's panel; the copying itself is left to the viewer, and without one
// the press is only logged.
void HVViewerRendererViewOpenGL::rendererConnectionInfoCopyPushed()
{
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "CALLBACK: ConnectionInfo copy button pressed.");
    if (viewer_) viewer_->copyConnectionInfo();
}

void HVViewerRendererViewOpenGL::setReconnectString(const YString* text)
{
    if (renderer_) renderer_->setDimmerText(const_cast<YString*>(text), true);
}

void HVViewerRendererViewOpenGL::showDisplaySleepDimmer()
{
    if (!renderer_) return;
    // The bitmap is handed over before the dimmer call, so the picture is already in place when
    // the dimmer is asked for.
    renderer_->setDisplaySleepBitmap(platformImage("notifier_display_sleep").get());
    renderer_->setDimmerText(YStr("").get(), false);
}

void HVViewerRendererViewOpenGL::hideDisplaySleepDimmer()
{
    if (renderer_) renderer_->setDimmerText(nullptr, false);
}

void HVViewerRendererViewOpenGL::setRecordingActive(bool active)
{
    if (renderer_) renderer_->setRecordingActive(active);
}

// --- Cursor.

void HVViewerRendererViewOpenGL::updateCursorBitmap(YBitmap* bitmap, YIntPoint hotspot, double scale)
{
    // Written as a negated comparison so that a NaN scale is refused together with zero and
    // negative ones; the scale is a divisor in everything below.
    if (!bitmap || !(scale > 0)) return;
    const YIntSize size = bitmap->size();
    if (size.width <= 0 || size.height <= 0) return;
    // The system cursor takes the raw pixel size along with a size and hotspot divided by the
    // scale. A 64 x 64 bitmap at scale 2 with its hotspot at (10, 6) becomes a 32 x 32 cursor with
    // the hotspot at (5, 3).
    lastRemoteCursor_ = HVCursor::cursorWithImage(overlaysCursorPixels(bitmap), int32_t(size.width), int32_t(size.height),
                                                  {double(size.width) / scale, double(size.height) / scale},
                                                  {double(hotspot.x) / scale, double(hotspot.y) / scale});
    // Comes before the drawing check, so the system cursor keeps up with the remote one even while
    // the renderer is not drawing.
    updateSystemCursor();
    if (!isDrawingEnabled() || !renderer_) return;
    // The renderer's hotspot is whole, so fractions are cut off: 5 at scale 2 gives 2, where the
    // system cursor above keeps 2.5.
    renderer_->setCursorBitmap(bitmap, {int64_t(double(hotspot.x) / scale), int64_t(double(hotspot.y) / scale)});
    renderer_->showCursor(float(1.0 / scale));
}

void HVViewerRendererViewOpenGL::setRendererCursorPosition(YIntPoint point)
{
    if (isDrawingEnabled() && renderer_) renderer_->setCursorPosition(point.x, point.y, false);
}

void HVViewerRendererViewOpenGL::hideRendererCursor()
{
    if (renderer_) renderer_->hideCursor();
}

// Picks the cursor from the pointer, focus and observing state, so it has to run again after any
// of these change. The arrow takes precedence: with the pointer outside, in observe mode or
// without focus, showingSystemCursor_ doesn't matter.
void HVViewerRendererViewOpenGL::updateSystemCursor()
{
    if (!isMouseIn() || isObserveMode() || !isFocused())
        cursor_ = HVCursor::arrowCursor();
    else if (showingSystemCursor_)
        cursor_ = lastRemoteCursor_;
    else
        cursor_ = HVCursor::blankCursor();
    // The new cursor_ reaches the window only through resetCursorRects, so the old rectangles have
    // to be invalidated after each choice.
    if (window()) window()->invalidateCursorRectsForView(this);
}

// Drops both references without invalidating the rectangles. A later updateSystemCursor can bring
// back the arrow or the blank cursor, but the remote one only after another updateCursorBitmap.
void HVViewerRendererViewOpenGL::forgetCursors()
{
    cursor_ = nullptr;
    lastRemoteCursor_ = nullptr;
}

void HVViewerRendererViewOpenGL::resetCursorRects()
{
    if (cursor_) addCursorRect(bounds(), cursor_.get());
}

void HVViewerRendererViewOpenGL::setShowSystemCursor(bool show)
{
    if (show == showingSystemCursor_) return;
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "showSystemCursor changed to %d.", int(show));
    showingSystemCursor_ = show;
    updateSystemCursor();
}

// --- Settings.

void HVViewerRendererViewOpenGL::updateAppSettings(bool initial)
{
    YLog(kHVViewerRendererViewOpenGLOverlaysTag, this, kYLogLevelDebug, "updating settings, initial: %d.", int(initial));
    clipboardNotifier_ = overlaysSetting("isClipboardNotifierEnabled", true);
    magnifyGoesToServer_ = overlaysSetting("magnifyGestureGoesToServer", true);
    const bool black = overlaysSetting("viewer.blackBackground", false);
    // The initial call updates the background even when the setting equals the member's present
    // value, because nothing has applied it to the renderer view through this path yet.
    if (black != blackBackground_ || initial) {
        blackBackground_ = black;
        updateRendererBackground();
    }
    // Runs on every settings update, not just when the background changed, and before the resize
    // below.
    updateWindowAspectRatio();
    if (isAspectResizingActive())
        if (HVViewerWindowController* controller = windowController()) controller->resizeWindowWithAspect();
}
