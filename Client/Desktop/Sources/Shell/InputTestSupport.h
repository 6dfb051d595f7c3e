#pragma once
// What the input tests share: a session that records every input it is asked to send as one
// line each ("key 0x61 down", "text hello", "pointer 1 10 20", "scroll 3 4 0.0 10.0",
// "gesture magnify 5 6 1.50"), also through its Apple gestures interface, and that the class
// factory makes for entries named "input-fake" only; and a dispatcher of the tests' own whose
// sessions reach the first framebuffer on request.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/RunLoopPump.h"

#include <cstdio>
#include <string>
#include <vector>

namespace halvane::test::input {

class InputFakeSession : public remote_connection_test::RecordingSession, public MHVAppleGestures {
public:
    static inline const char kClassNameText[] = "InputFakeSession";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    YObject* object() const override { return RecordingSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVAppleGestures::kClassName)
            return const_cast<MHVAppleGestures*>(static_cast<const MHVAppleGestures*>(this));
        return RecordingSession::cast(name);
    }
    // The settings the session keeps, as a running session changes them (the viewer reads copies).
    RFBServerSettings* sessionSettings() const { return settings(); }
    static YObject* create() { return new InputFakeSession; }
    // Ahead of every protocol, for the entries named "input-fake" only.
    static void install()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kClassName) == YNotFound)
            factory->registerImplementation(kClassName, HVRemoteConnection::kClassName, &create, -1000);
    }
    bool acceptsSettings(const YObject* settings) const override
    {
        const RFBServerSettings* entry = YCastPtr<RFBServerSettings>(const_cast<YObject*>(settings));
        YSmartPtr<YString> name = entry ? entry->name() : nullptr;
        return name && name->isEqualToString(YString::stringWithUTF8String("input-fake").get());
    }

    YResult sendKeyEvent(uint32_t keysym, bool down, uint16_t, uint16_t) override
    {
        return note("key " + hex(keysym) + (down ? " down" : " up"));
    }
    YResult sendKeyWithCharacters(uint32_t keysym, const YString* text, bool down, bool) override
    {
        std::string line = "key " + hex(keysym) + (down ? " down" : " up");
        if (text) line += std::string(" '") + text->UTF8String() + "'";
        return note(line);
    }
    YResult sendPointerEvent(int32_t mask, int64_t x, int64_t y, bool) override
    {
        return note("pointer " + std::to_string(mask) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    using HVRemoteConnection::sendPointerEvent;
    YResult sendScroll(int64_t x, int64_t y, float dx, float dy) override
    {
        return note("scroll " + std::to_string(x) + " " + std::to_string(y) + " " + fixed(dx, 1) + " " + fixed(dy, 1));
    }
    YResult sendString(const YString* text) override
    {
        return note(std::string("text ") + (text ? text->UTF8String() : "<null>"));
    }

    bool appleGesturesSupported() const override { return true; }
    YResult sendAppleGestureStart(uint32_t subtype, int64_t x, int64_t y) override
    {
        return note("gesture start " + std::to_string(subtype) + " " + point(x, y));
    }
    YResult sendAppleGestureLookup(int64_t x, int64_t y) override { return note("gesture lookup " + point(x, y)); }
    YResult sendAppleGestureMagnify(int64_t x, int64_t y, double zoom) override
    {
        return note("gesture magnify " + point(x, y) + " " + fixed(zoom, 2));
    }
    YResult sendAppleGesturePageSwipe(const AppleSwipe& s) override
    {
        return note("gesture swipe " + std::to_string(s.i1) + " " + std::to_string(s.i2) + " " + std::to_string(s.i3) +
                    " " + std::to_string(s.i4) + " " + point(s.x, s.y) + " " + fixed(s.f1, 1) + " " + fixed(s.f6, 1));
    }
    YResult sendAppleGestureRotation(int64_t x, int64_t y, double rotation) override
    {
        return note("gesture rotate " + point(x, y) + " " + fixed(rotation, 2));
    }
    YResult sendAppleGesture8(const AppleGesture8&) override { return note("gesture 8"); }
    YResult sendAppleGesture11(const std::array<uint32_t, 15>& v) override
    {
        std::string line = "gesture scroll";
        for (uint32_t value : v) line += " " + std::to_string(value);
        note(line);
        return takesScrollGestures ? kYResultOK : kYResultFail;
    }
    YResult sendAppleGestureSmartMagnify(int64_t x, int64_t y) override
    {
        return note("gesture smartMagnify " + point(x, y));
    }
    YResult sendAppleGestureEnd(uint32_t subtype, int64_t x, int64_t y) override
    {
        return note("gesture end " + std::to_string(subtype) + " " + point(x, y));
    }

    // As the session thread reports it: authenticated, then the first complete framebuffer.
    void reachFramebuffer()
    {
        fire(onAuthResult, 0);
        fire(onFramebufferValidated);
    }

    // Every line so far, then forgotten.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
    bool takesScrollGestures = true;

private:
    YResult note(const std::string& line)
    {
        lines.push_back(line);
        return kYResultOK;
    }
    static std::string hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", unsigned(value));
        return text;
    }
    static std::string fixed(double value, int digits)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    static std::string point(int64_t x, int64_t y) { return std::to_string(x) + " " + std::to_string(y); }
};

// The viewer the dispatcher makes for the input tests: it attaches itself, records its focus
// and the mapped-shortcut notices.
class InputRecordingViewer : public HVViewerWithActions {
public:
    explicit InputRecordingViewer(HVServerConnection* connection) : HVViewerWithActions(connection) {}
    void initViewer(bool) override { delegate()->attachViewer(this); }
    void close() override { delegate()->viewerClosed(nullptr); }
    void cleanup() override { delegate()->detachViewer(); }
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void bringToFront() override {}
    void activate() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    void setFocused(bool focused) override { calls.push_back(focused ? "focused" : "unfocused"); }
    void showMappedShortcut(const HVShortcutMapping*, bool words) override
    {
        calls.push_back(words ? "shortcut words" : "shortcut symbols");
    }
    std::vector<std::string> calls;
};

inline YSmartPtr<RFBServerSettings> inputEntry(const char* type = "connectionTypeVNC")
{
    return RFBServerSettings::settingsWithType(YString::stringWithUTF8String(type).get(),
                                               YString::stringWithUTF8String("input-fake").get(),
                                               YString::stringWithUTF8String("127.0.0.1").get());
}

} // namespace halvane::test::input
