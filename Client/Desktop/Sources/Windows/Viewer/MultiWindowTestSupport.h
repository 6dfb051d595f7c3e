#pragma once
// What the multi-window viewer's tests share, on the fake back end and on Qt: a session with
// remote application windows over one desktop framebuffer the test paints, firing the window
// events as a protocol's session thread does; and the viewer's delegate in place of the server
// connection, recording the pointer, scrolls, activations, closes and the first window.

#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Client/Desktop/Sources/Windows/Viewer/ViewerWindowTestSupport.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"
#include "Engine/RemoteConnection/Windows/WindowOperationsTestSupport.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace halvane::test {

class MultiWindowFakeSession : public remote_connection_test::RecordingSession, public RecordingWindowOperations {
public:
    YObject* object() const override { return RecordingSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == MHVWindowOperations::kClassName)
            return const_cast<MHVWindowOperations*>(static_cast<const MHVWindowOperations*>(this));
        return RecordingSession::cast(name);
    }

    // The remote desktop: one framebuffer and the layer the windows show parts of.
    void makeDesktop(int64_t width, int64_t height)
    {
        desktop = YMake<RFBFramebuffer>(0);
        desktop->setInternalFormat(kYBitmapFormatRGBA32);
        desktop->setPhysicalSize(width, height);
        desktopLayer = HVGLFrameBufferLayer::create(desktop.get());
    }
    // Paints a rectangle of the desktop as the session thread does.
    void paint(uint32_t rgba, YIntRect rect)
    {
        std::lock_guard<YMutexInline> lock(desktop->lock());
        desktop->fillRectRGBA(rgba, rect);
        desktop->addDirtyRect(rect);
        desktop->setComplete(true);
    }
    YSmartPtr<HVWindow> window(int32_t id, YIntRect frame, float scale = 1.0f)
    {
        YSmartPtr<HVWindow> made = HVWindow::create(id, nullptr, desktopLayer.get(), false, false, scale);
        made->setFrame(frame);
        made->setTitle(YStr(("window " + std::to_string(id)).c_str()).get());
        made->setState(kHVWindowStateShown);
        made->setDesktopSize(desktop->size());
        return made;
    }

    // The window events, fired like the session thread fires them (they reach the viewer later
    // on the main thread).
    template <class... Args, class... Values> void raise(YCallback<MHVWindowOperations*, Args...>& list, Values... values)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        list.call(this, values...);
    }
    void raiseZOrder(std::initializer_list<int32_t> ids, uint32_t active)
    {
        YSmartPtr<YMutableArray> order = YMutableArray::array();
        for (int32_t id : ids) order->addObject(YNumber::numberWithInt(id).get());
        raise(onMonitoredWindows, static_cast<YArray*>(order.get()), active);
    }
    void raiseCursorImage(YBitmap* bitmap, int64_t x, int64_t y) { fire(onCursorImage, bitmap, x, y, 1.0); }

    YSmartPtr<RFBFramebuffer> desktop;
    YSmartPtr<HVGLFrameBufferLayer> desktopLayer;
};

class MultiWindowFakeDelegate : public ViewerWindowFakeDelegate {
public:
    HVRemoteConnection* remoteConnection() const override { return windows.get(); }
    void viewerActivated() override { calls.push_back("activated"); }
    void viewerDeactivated() override { calls.push_back("deactivated"); }
    void viewerWindowLoaded() override { calls.push_back("window loaded"); }
    void setViewerFocused(bool focused) override { calls.push_back(focused ? "focused" : "unfocused"); }
    void sendScroll(float x, float y, float deltaX, float deltaY) override
    {
        scrolls.push_back(std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(deltaX) + " " +
                          std::to_string(deltaY));
    }

    YSmartPtr<MultiWindowFakeSession> windows = YMake<MultiWindowFakeSession>();
    std::vector<std::string> calls;
    std::vector<std::string> scrolls;
};

// A picture of one colour, in the straight RGBA32 format.
inline YSmartPtr<YBitmap> solidBitmap(int64_t width, int64_t height, uint32_t rgba)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bitmap->setSize(width, height);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        for (int64_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = uint8_t(rgba >> (8 * c));
    }
    return YSmartPtr<YBitmap>(bitmap.get());
}

} // namespace halvane::test
