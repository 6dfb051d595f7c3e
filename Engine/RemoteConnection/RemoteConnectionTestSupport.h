#pragma once
// Stand-ins for the remote-session tests: a session that records every key and pointer event it
// is asked to send (and can fail one of them), and a renderer with a fixed desktop rectangle.
// Their class names are defined once, in HVRemoteConnectionTest.cpp.

#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <vector>

namespace remote_connection_test {

struct KeyEvent {
    uint32_t keysym;
    bool down;
    bool operator==(const KeyEvent& other) const { return keysym == other.keysym && down == other.down; }
};

class RecordingSession : public HVRemoteConnection {
    // Defined here, not in a test file, so that every test file of the program may use the double.
    // The name points into an array of its own: one object for the whole program, so the name
    // compares equal by pointer in every file (string literals need not share one address).
public:
    static inline const char kClassNameText[] = "RecordingSession";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVRemoteConnection::cast(name);
    }

    int32_t keyboardKind() const override { return kind; }
    YResult sendKeyEvent(uint32_t keysym, bool down, uint16_t, uint16_t) override
    {
        if (failAtKey == static_cast<int>(attempts++)) return kYResultNotReady;
        keys.push_back({keysym, down});
        return kYResultOK;
    }
    bool isCancelled() const override { return false; }
    bool acceptsSettings(const YObject* settings) const override { return accepts && settings; }
    void cancel() override {}
    YResult start() override { return kYResultOK; }
    void continueWithInit() override {}
    void pause() override {}
    YResult resume() override { return kYResultOK; }
    void applyLiveSettings(RFBServerSettings*) override {}
    YSmartPtr<RFBServerSettings> settingsCopy() const override
    {
        return RFBServerSettings::copyOf(settings());
    }
    YResult sendPointerEvent(int32_t mask, int64_t x, int64_t y, bool) override
    {
        pointer.push_back({mask, x, y});
        return kYResultOK;
    }
    using HVRemoteConnection::sendPointerEvent;
    YResult sendScroll(int64_t, int64_t, float, float) override { return kYResultOK; }
    YResult sendString(const YString*) override { return kYResultOK; }
    YResult sendKeyWithCharacters(uint32_t keysym, const YString*, bool down, bool) override
    {
        keys.push_back({keysym, down});
        return kYResultOK;
    }
    YSmartPtr<YString> errorMessage() const override { return nullptr; }
    bool isObserveOnly() const override { return false; }
    bool isInputEncrypted() const override { return false; }
    YSmartPtr<YDictionary> connectionInfo() const override { return statistics; }

    // The protected firing, as a protocol's session thread does it.
    void raiseError(int32_t code) { fire(onError, code); }
    void raiseBell() { fire(onBell); }
    void raiseFileClientReady() { fire(onFileClientReady); }
    RFBServerSettings* ownSettings() const { return settings(); }
    YMutableDictionary* ownHostsTable() const { return hostsTable(); }
    SSHServerSettings* ownSSHHost() const { return sshHost(); }

    struct Pointer {
        int32_t mask;
        int64_t x, y;
        bool operator==(const Pointer& other) const
        {
            return mask == other.mask && x == other.x && y == other.y;
        }
    };
    int32_t kind = 0;
    bool accepts = true;
    int failAtKey = -1; // the index of the key send that fails
    unsigned attempts = 0;
    std::vector<KeyEvent> keys;
    std::vector<Pointer> pointer;
    YSmartPtr<YDictionary> statistics;
};

class FixedRenderer : public YObject, public MHVPRenderer {
    // Defined here, not in a test file, so that every test file of the program may use the double.
    // The name points into an array of its own: one object for the whole program, so the name
    // compares equal by pointer in every file (string literals need not share one address).
public:
    static inline const char kClassNameText[] = "FixedRenderer";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit FixedRenderer(YIntRect rect) : rect_(rect) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }
    YSmartPtr<YGLContext> renderContext() const override { return nullptr; }
    void setTransparentMode(bool) override {}
    void setWindowMode() override {}
    bool hasContent() const override { return false; }
    void addLayer(HVPLayer*) override {}
    void removeLayer(HVPLayer*) override {}
    YIntRect desktopRect() const override { return rect_; }
    void setDesktopRect(YIntRect rect) override { rect_ = rect; }

private:
    YIntRect rect_;
};

} // namespace remote_connection_test
