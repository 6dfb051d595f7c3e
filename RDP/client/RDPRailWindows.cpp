/*
 * Turns the server's RemoteApp window and notification icon orders into local HVWindow and
 * HVNotifyIcon objects, reports the changes through the callback lists of operations_, and sends
 * local actions back through sender_. A window hangs on its server record as localWindow, and
 * later orders find it there; an order for a record without a window is dropped, except a geometry
 * change, which tries to create it. Geometry is corrected in the record first and then copied to
 * the window. mutex_ guards rail_ and the icon map and is released before any callback runs.
 */
#include "RDP/client/RDPRailWindows.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/update/RDPWindow.h"
#include "RDP/update/RDPWindowList.h"
#include "RDP/update/RdpRail.h"
#include "RDP/update/RdpWindowOrders.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName RDPRailWindows::kClassName = "RDPRailWindows";

namespace {

constexpr const char* kRDPRailWindowsTag = "RDPRail";

// Bits of the Win32 window style and, for the names with Ex, of the extended style, as the
// server's window orders carry them.
constexpr uint32_t kRDPRailWindowsThickFrame = 0x00040000;
constexpr uint32_t kRDPRailWindowsMaximize = 0x01000000;
constexpr uint32_t kRDPRailWindowsPopup = 0x80000000;
constexpr uint32_t kRDPRailWindowsChild = 0x40000000;
constexpr uint32_t kRDPRailWindowsExTopmost = 0x8;
constexpr uint32_t kRDPRailWindowsExToolWindow = 0x80;
constexpr uint32_t kRDPRailWindowsExNoRedirectionBitmap = 0x200000;
// Looked for as a part of the window title, so text around it does not matter.
constexpr const char* kRDPRailWindowsLanguageBarTitle = "TF_FloatingLangBar_WndTitle";

// RemoteApp event types the windows post.
constexpr uint16_t kRDPRailWindowsActivateEvent = 10;
constexpr uint16_t kRDPRailWindowsSysCommandEvent = 12;
constexpr uint16_t kRDPRailWindowsNotifyEvent = 13;
constexpr uint16_t kRDPRailWindowsWindowMoveEvent = 14;

YSmartPtr<YNumber> railWindowsKey(uint32_t id)
{
    return YNumber::numberWithUnsignedInt(id);
}

// For log lines only, where %s must not get a null pointer. The windows themselves get an empty
// title instead.
const char* railWindowsTitle(const RDPWindow* record)
{
    return record->titleUtf8 ? record->titleUtf8 : "null";
}

} // namespace

// The session source and the sender may be empty: without a source a default Session is used, and
// without a sender outgoing orders are dropped.
RDPRailWindows::RDPRailWindows(MHVWindowOperations* operations, SessionSource session, OrderSender sender)
    : operations_(operations), session_(std::move(session)), sender_(std::move(sender))
{
}

RDPRailWindows::~RDPRailWindows() = default;

void* RDPRailWindows::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// While no rail is set, recordOf finds nothing: localMoveSize then does nothing, and
// actualizeWindowPosition still sends its order but updates no record.
void RDPRailWindows::setRail(rdpRail* rail)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    rail_ = rail;
}

// Args come from the callback list and Values from the call, so each value is cast to the type the
// list declares. Call it with mutex_ released, because a listener may call notifyIcon, which takes
// that mutex.
template <class... Args, class... Values>
void RDPRailWindows::fire(YCallback<MHVWindowOperations*, Args...>& list, Values... values)
{
    if (!operations_ || list.isEmpty()) return;
    list.call(operations_, static_cast<Args>(values)...);
}

// Null when there is no record or its window has not been created, for example because it has no
// size yet. The pointer is borrowed; the record holds the reference.
HVWindow* RDPRailWindows::attached(const RDPWindow* window)
{
    return window ? YCastPtr<HVWindow>(window->localWindow.get()) : nullptr;
}

RDPWindow* RDPRailWindows::recordOf(uint32_t windowId) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!rail_ || !rail_->windowList) return nullptr;
    // The list holds the record for as long as the window exists.
    return rail_->windowList->windowForId(windowId).get();
}

// The format is built in two passes: snprintf fills in the text and the style conversions and
// turns each %% into %, then YLog fills in the values. "Move window" with "%d" gives "Move window.
// ID = %d, ... Style = %d, ExStyle = %d". The text becomes part of a format, so it must contain no
// percent sign, and the result is cut at 159 characters.
void RDPRailWindows::logWindow(const char* what, const RDPWindow* record, const char* styleFormat) const
{
    char format[160];
    std::snprintf(format, sizeof format, "%s. ID = %%d, Title = \"%%s\", Frame = (%%d,%%d;%%d,%%d), Style = %s, ExStyle = %s",
                  what, styleFormat, styleFormat);
    const RDPWindowGeometry& geometry = record->geometry;
    YLog(kRDPRailWindowsTag, this, kYLogLevelDebug, format, int(record->windowId), railWindowsTitle(record),
         int(geometry.windowOffsetX()), int(geometry.windowOffsetY()), int(geometry.windowWidth()),
         int(geometry.windowHeight()), int(record->style), int(record->extendedStyle));
}

// Accepts 32-bit icons only and returns null for any other depth, an empty size or missing or
// short data. Callers pass that null on, which leaves the window or notification icon without an
// image.
YSmartPtr<YBitmap> RDPRailWindows::iconBitmap(const rdpIconInfo* icon)
{
    if (!icon || icon->bpp != 32 || !icon->bitsColor || icon->width == 0 || icon->height == 0) return nullptr;
    const uint64_t rowBytes = uint64_t(icon->width) * 4;
    // A 32 by 32 icon has rows of 128 bytes and needs 4096 in all. With fewer bytes the copy below
    // would read past the end of the data.
    if (uint64_t(icon->cbBitsColor) < rowBytes * icon->height) return nullptr;
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap || bitmap->setSizeWithBytesPerRow(icon->width, icon->height, int64_t(rowBytes)) < 0) return nullptr;
    for (uint32_t y = 0; y < icon->height; ++y)
        std::memcpy(bitmap->pixelsOfRow(y), icon->bitsColor + y * rowBytes, rowBytes);
    return bitmap;
}

// Fits a maximised window to the desktop by changing its record, so it has to run before
// placeWindow copies the record to the window. Other windows are left alone.
void RDPRailWindows::limitMaximised(RDPWindow* record, const Session& session) const
{
    if (!(record->style & kRDPRailWindowsMaximize)) return;
    RDPWindowGeometry& geometry = record->geometry;
    // The bottom margin is kept, including the one createWindow may just have set. The margins are
    // cleared even when there are no settings to limit the size by.
    geometry.setResizeMargins(0, 0, 0, geometry.resizeMarginBottom());
    if (!session.settings) return;
    const uint32_t width = session.settings->desktopWidth, height = session.settings->desktopHeight;
    int32_t x = geometry.windowOffsetX();
    uint32_t windowWidth = geometry.windowWidth(), windowHeight = geometry.windowHeight();
    // On a desktop 1920 wide, a frame 1936 wide at x = -8 becomes 1920 wide and stays at -8; x
    // moves only when it is positive. The height is limited without moving y.
    if (windowWidth > width) {
        if (x > 0) x += int32_t(windowWidth - width);
        windowWidth = width;
    }
    if (windowHeight > height) windowHeight = height;
    geometry.setWindowFrame(x, geometry.windowOffsetY(), windowWidth, windowHeight);
}

void RDPRailWindows::placeWindow(HVWindow* window, const RDPWindow* record) const
{
    const RDPWindowGeometry& geometry = record->geometry;
    window->setFrame(YIntRect{geometry.windowOffsetX(), geometry.windowOffsetY(), int64_t(geometry.windowWidth()),
                              int64_t(geometry.windowHeight())});
    // The insets are filled in the order left, top, right, bottom, while setResizeMargins takes
    // left, right, top, bottom.
    window->setInsets(HVWindowInsets{int32_t(geometry.resizeMarginLeft()), int32_t(geometry.resizeMarginTop()),
                                     int32_t(geometry.resizeMarginRight()), int32_t(geometry.resizeMarginBottom())});
}

// Pins the floating language bar to the top right corner, both locally and on the server. On a
// desktop 1024 wide, a bar 60 wide goes to x = 964.
void RDPRailWindows::applyLanguageBarRule(HVWindow* window, const Session& session)
{
    YSmartPtr<YString> title = window->title();
    const char* text = title ? title->UTF8String() : nullptr;
    if (!text || !std::strstr(text, kRDPRailWindowsLanguageBarTitle) || !session.settings) return;
    const YIntRect frame = window->frame();
    // Applies up to 99 by 99; a larger window with that title stays where the server put it.
    if (frame.width > 99 || frame.height >= 100) return;
    // The top right corner of the session's actual desktop, whatever size the entry asked for.
    const int64_t x = int64_t(session.settings->desktopWidth) - frame.width;
    // Stops once the bar is in place. The geometry change that the server may send after the move
    // order leads back here, and without this check it would be answered with another move.
    if (frame.x == x && frame.y == 0) return;
    window->setFrame(YIntRect{x, 0, frame.width, frame.height});
    // The order carries edges, not a size, so right and bottom are position plus extent.
    const RAIL_WINDOW_MOVE_ORDER move{uint32_t(window->windowID()), uint16_t(x), 0, uint16_t(x + frame.width),
                                      uint16_t(frame.height)};
    if (sender_) sender_(kRDPRailWindowsWindowMoveEvent, &move);
}

void RDPRailWindows::createWindow(RDPWindow* record)
{
    RDPWindowGeometry& geometry = record->geometry;
    // A record without a size gets no window yet; railWindowGeometryChanged tries again when a
    // later order gives it one.
    if (geometry.windowWidth() == 0 || geometry.windowHeight() == 0) return;
    if (record->extendedStyle & kRDPRailWindowsExNoRedirectionBitmap) return;
    logWindow("Create window", record, "%x");
    const Session session = session_ ? session_() : Session{};
    YSmartPtr<RFBFramebuffer> bitmap = session.framebuffer;
    // In high definition the window gets a BGRA32 framebuffer of its own; otherwise it uses the
    // session's.
    if (session.highDefinition) {
        bitmap = YMake<RFBFramebuffer>(0);
        bitmap->setInternalFormat(kYBitmapFormatBGRA32);
    }
    // The scale is a percentage, and anything below 100, including an unset 0, counts as 100: 150
    // gives 1.5.
    const float scale = float(std::max<uint32_t>(session.desktopScale, 100)) / 100.0f;
    YSmartPtr<HVWindow> window = HVWindow::create(int32_t(record->windowId), bitmap.get(), session.sharedLayer.get(),
                                                  session.highDefinition, session.video, scale);
    if (!window) return;
    // A resizable window that came without a bottom margin gets one of 7 points times the scale,
    // cut to a whole number: 10 at 150 percent. This has to come before limitMaximised, which
    // keeps that margin.
    if ((record->style & kRDPRailWindowsThickFrame) && geometry.resizeMarginBottom() == 0)
        geometry.setResizeMargins(geometry.resizeMarginLeft(), geometry.resizeMarginRight(), geometry.resizeMarginTop(),
                                  uint32_t(7.0f * scale));
    limitMaximised(record, session);
    placeWindow(window.get(), record);
    window->setTitle(YString::stringWithUTF8String(record->titleUtf8 ? record->titleUtf8 : "").get());
    // Floating means a popup, or a child window that is both topmost and a tool window; a child
    // with just one of the two does not count.
    const bool popup = (record->style & kRDPRailWindowsPopup) ||
                       ((record->style & kRDPRailWindowsChild) && (record->extendedStyle & kRDPRailWindowsExTopmost) &&
                        (record->extendedStyle & kRDPRailWindowsExToolWindow));
    window->setFloating(popup);
    window->setState(int32_t(record->showState));
    // Attached, with title, state and frame already set, before listeners hear of the window, so
    // they meet it complete. The language bar rule comes last, so its move order follows the
    // creation event.
    record->localWindow = window;
    fire(operations_->onWindowCreated, window.get());
    applyLanguageBarRule(window.get(), session);
}

void RDPRailWindows::railWindowCreated(RDPWindow* window)
{
    createWindow(window);
}

// Also the second chance for a window that createWindow skipped, for example because its first
// order had no size.
void RDPRailWindows::railWindowGeometryChanged(RDPWindow* record)
{
    HVWindow* window = attached(record);
    if (!window) {
        createWindow(record);
        return;
    }
    logWindow("Move window", record, "%d");
    const Session session = session_ ? session_() : Session{};
    limitMaximised(record, session);
    placeWindow(window, record);
    fire(operations_->onWindowFrameChanged, window);
    applyLanguageBarRule(window, session);
}

void RDPRailWindows::railWindowShowStateChanged(RDPWindow* record, uint32_t showState)
{
    HVWindow* window = attached(record);
    if (!window) return;
    YLog(kRDPRailWindowsTag, this, kYLogLevelDebug,
         "Show window. ID = %d, Title = \"%s\", Frame = (%d,%d;%d,%d), Style = %x, ExStyle = %x, ShowState = %d",
         int(record->windowId), railWindowsTitle(record), int(record->geometry.windowOffsetX()),
         int(record->geometry.windowOffsetY()), int(record->geometry.windowWidth()),
         int(record->geometry.windowHeight()), record->style, record->extendedStyle, int(showState));
    // When setState reports a restore, the window's local frame is written back to the record and
    // sent to the server, and only then do listeners hear of the frame.
    const bool restored = window->setState(int32_t(showState));
    fire(operations_->onWindowStateChanged, window);
    if (!restored) return;
    actualizeWindowPosition(window);
    fire(operations_->onWindowFrameChanged, window);
}

void RDPRailWindows::railWindowTitleChanged(RDPWindow* record)
{
    HVWindow* window = attached(record);
    if (!window) return;
    logWindow("Rename window", record, "%d");
    window->setTitle(YString::stringWithUTF8String(record->titleUtf8 ? record->titleUtf8 : "").get());
    fire(operations_->onWindowTitleChanged, window);
}

// A null holder clears the icon, while a holder without a big icon is ignored and the present one
// stays. A big icon that iconBitmap cannot read clears it too.
void RDPRailWindows::railWindowIconChanged(RDPWindow* record, const rdpIconHolder* icon, rdpRail*)
{
    HVWindow* window = attached(record);
    if (!window || (icon && !icon->big)) return;
    logWindow("Set window icon", record, "%d");
    window->setIcon(icon ? iconBitmap(icon->icon).get() : nullptr);
    fire(operations_->onWindowIconChanged, window);
}

// The icon enters the map before listeners are told, so they can already find it by id. A second
// icon with the same id replaces the first in the map.
void RDPRailWindows::railNotifyIconCreated(uint32_t notifyIconId, uint32_t windowId, const rdpIconInfo* icon)
{
    YSmartPtr<HVNotifyIcon> made = HVNotifyIcon::create(int32_t(windowId), int32_t(notifyIconId));
    made->setImage(iconBitmap(icon).get());
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!notifyIcons_) notifyIcons_ = YMutableDictionary::dictionary();
        notifyIcons_->setObjectForKey(made.get(), railWindowsKey(notifyIconId).get());
    }
    fire(operations_->onNotifyIconAdded, made.get());
}

void RDPRailWindows::railNotifyIconUpdated(uint32_t notifyIconId, uint32_t, const rdpIconInfo* icon)
{
    YSmartPtr<HVNotifyIcon> known = notifyIcon(notifyIconId);
    if (!known) return;
    known->setImage(iconBitmap(icon).get());
    fire(operations_->onNotifyIconChanged, known.get());
}

// The local reference keeps the icon alive through the event after the map has let go of it.
// Having found the icon also proves that the map exists.
void RDPRailWindows::railNotifyIconDeleted(uint32_t notifyIconId, uint32_t)
{
    YSmartPtr<HVNotifyIcon> known = notifyIcon(notifyIconId);
    if (!known) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        notifyIcons_->removeObjectForKey(railWindowsKey(notifyIconId).get());
    }
    fire(operations_->onNotifyIconRemoved, known.get());
}

// Returns a reference taken under the lock, so the icon stays valid even if it is removed from the
// map right after.
YSmartPtr<HVNotifyIcon> RDPRailWindows::notifyIcon(uint32_t notifyIconId) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return notifyIcons_ ? notifyIcons_->objectForKeyAs<HVNotifyIcon>(railWindowsKey(notifyIconId).get()) : nullptr;
}

void RDPRailWindows::railMonitoredDesktop(const uint32_t* windowIds, uint32_t count, uint32_t activeWindowId)
{
    YSmartPtr<YMutableArray> ids = YMutableArray::array();
    // A null id array gives an empty list whatever the count says; otherwise the server's order is
    // kept.
    for (uint32_t i = 0; windowIds && i < count; ++i) ids->addObject(railWindowsKey(windowIds[i]).get());
    fire(operations_->onMonitoredWindows, ids.get(), activeWindowId);
}

void RDPRailWindows::railNonMonitoredDesktop(RDPWindow*)
{
    YLog(kRDPRailWindowsTag, this, kYLogLevelDebug, "End of monitoring");
    fire(operations_->onMonitoringEnded);
}

void RDPRailWindows::railWindowDeleted(RDPWindow* record)
{
    HVWindow* window = attached(record);
    if (!window) return;
    logWindow("Destroy window", record, "%d");
    // Keeps the window alive until all listeners have run, even if one of them drops the record's
    // reference.
    YSmartPtr<HVWindow> hold(window);
    fire(operations_->onWindowDestroyed, window);
}

// Tells the server about a state chosen locally; state 0 sends nothing. The codes are the Win32
// system commands SC_MINIMIZE (0xF020), SC_MAXIMIZE (0xF030) and SC_RESTORE (0xF120).
void RDPRailWindows::sendStateCommand(HVWindow* window)
{
    if (!window) return;
    uint16_t command = 0;
    switch (window->state()) {
    case 0: return;
    case 2: command = 0xF020; break;
    case kHVWindowStateMaximized: command = 0xF030; break;
    case kHVWindowStateShown: command = 0xF120; break;
    default: break;
    }
    const RAIL_SYSCOMMAND_ORDER order{uint32_t(window->windowID()), command};
    if (sender_) sender_(kRDPRailWindowsSysCommandEvent, &order);
}

void RDPRailWindows::activateWindow(HVWindow* window, bool enabled)
{
    if (!window) return;
    const RAIL_ACTIVATE_ORDER order{uint32_t(window->windowID()), enabled};
    if (sender_) sender_(kRDPRailWindowsActivateEvent, &order);
}

// Sends a click as two orders, press and release, with Win32 mouse messages: button 0 gives 0x0201
// then 0x0202, button 1 gives 0x0204 then 0x0205. Other buttons are ignored.
void RDPRailWindows::clickNotifyIcon(HVNotifyIcon* icon, int32_t button)
{
    if (!icon || (button != 0 && button != 1) || !sender_) return;
    const uint32_t down = button == 0 ? 0x0201 : 0x0204;
    for (uint32_t message : {down, down + 1}) {
        const RAIL_NOTIFY_EVENT_ORDER order{uint32_t(icon->windowID()), uint32_t(icon->iconID()), message};
        sender_(kRDPRailWindowsNotifyEvent, &order);
    }
}

// Makes the window's local frame the one that both the record and the server know, after a restore
// or a finished move.
void RDPRailWindows::actualizeWindowPosition(HVWindow* window)
{
    if (!window) return;
    const YIntRect frame = window->frame();
    YLog(kRDPRailWindowsTag, this, kYLogLevelDebug, "Actualize window pos. ID = %d, Title = \"%s\", Frame = (%d,%d;%d,%d)",
         int(window->windowID()), window->title() ? window->title()->UTF8String() : "null", int(frame.x), int(frame.y),
         int(frame.width), int(frame.height));
    // Later orders of the server compare against the place the window now has.
    if (RDPWindow* record = recordOf(uint32_t(window->windowID()))) {
        record->geometry.setWindowFrame(int32_t(frame.x), int32_t(frame.y), uint32_t(frame.width),
                                        uint32_t(frame.height));
    }
    // Edges again, cut to 16 bits: a 300 by 200 frame at (100,50) goes out as 100, 50, 400, 250,
    // and an x of -8 as 0xFFF8.
    const RAIL_WINDOW_MOVE_ORDER move{uint32_t(window->windowID()), uint16_t(frame.x), uint16_t(frame.y),
                                      uint16_t(frame.x + frame.width), uint16_t(frame.y + frame.height)};
    if (sender_) sender_(kRDPRailWindowsWindowMoveEvent, &move);
}

void RDPRailWindows::localMoveSize(const RAIL_LOCALMOVESIZE_ORDER* order)
{
    if (!order) return;
    YLog(kRDPRailWindowsTag, this, kYLogLevelDebug, "Window move/size start/end. ID = %d, start = %d",
         int(order->windowId), int(order->isMoveSizeStart));
    // The order names the window by id only, so the record is looked up first; an unknown id ends
    // here.
    HVWindow* window = attached(recordOf(order->windowId));
    // The position is sent and reported only when setMoving returns true for this start or end.
    if (!window || !window->setMoving(order->isMoveSizeStart)) return;
    actualizeWindowPosition(window);
    fire(operations_->onWindowFrameChanged, window);
}
