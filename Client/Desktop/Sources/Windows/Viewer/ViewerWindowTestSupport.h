#pragma once
// What the viewer window's tests share, on the fake back end and on Qt: a stand-in session that
// records pausing and resuming, answers a close denial when told, shows the entry as its own
// settings and raises the reconnect events as a protocol's session thread does, and offers the
// Apple server's drag and drop when told; and the viewer's delegate in place of the server
// connection, recording what the viewer hands it and the clipboard actions it asks for.

#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>
#include <vector>

namespace halvane::test {

class ViewerWindowFakeSession : public remote_connection_test::RecordingSession, public MHVAppleRFBFeatures {
public:
    YObject* object() const override { return RecordingSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == MHVAppleRFBFeatures::kClassName && offersAppleDrag)
            return const_cast<MHVAppleRFBFeatures*>(static_cast<const MHVAppleRFBFeatures*>(this));
        return RecordingSession::cast(name);
    }
    HVAppleDrag* dragObject() const override { return drag.get(); }
    YResult startDrag() override { return kYResultOK; }
    YResult drop() override
    {
        calls.push_back("drop");
        return kYResultOK;
    }
    YResult dropWithoutData() override
    {
        calls.push_back("drop without data");
        return kYResultOK;
    }
    YResult retrieveFiles(YObject*, YObject*) override { return kYResultOK; }
    void pause() override { calls.push_back("pause"); }
    YResult resume() override
    {
        calls.push_back("resume");
        return kYResultOK;
    }
    int32_t closeDenialReason() const override { return denial; }
    YSmartPtr<RFBServerSettings> settingsCopy() const override
    {
        return entry ? RFBServerSettings::copyOf(entry.get()) : RecordingSession::settingsCopy();
    }
    void raiseAutoreconnectStarting() { fire(onAutoreconnectStarting); }
    void raiseAutoreconnectFinished() { fire(onAutoreconnectFinished); }
    // The server's content for a drag out has filled the drag's clipboard.
    void raiseDragDataReceived() { fire(dragDataReceived, drag.get()); }

    std::vector<std::string> calls;
    int32_t denial = 0;
    bool offersAppleDrag = false;
    YSmartPtr<HVAppleDrag> drag = YMake<HVAppleDrag>();
    // What the session's own copy of the settings holds, when set.
    YSmartPtr<RFBServerSettings> entry;
};

class ViewerWindowFakeDelegate : public YObject, public MHVViewerDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void attachViewer(HVViewerWithActions*) override {}
    void detachViewer() override {}
    void viewerActivated() override {}
    void viewerDeactivated() override {}
    void viewerClosed(YDictionary* state) override
    {
        ++closes;
        lastState = state;
    }
    void setObserveMode(bool observe) override { observing = observe; }
    void setRendererScale(float scale) override { scales.push_back(scale); }
    bool isObserving() const override { return observing; }
    bool isObserveOnly() const override { return false; }
    bool isPlayback() const override { return playback; }
    int32_t keyboardMode() const override { return 0; }
    YString* keyboardProfile() const override { return nullptr; }
    HVRemoteConnection* remoteConnection() const override { return session.get(); }
    HVRemoteConnectionInfo* connectionInfo() const override { return info.get(); }
    HVCommonSettings* settings() const override { return entry.get(); }
    YSmartPtr<YString> keyboardModeName() const override { return YStr("Standard"); }
    void sendPointerEvent(uint8_t buttons, int64_t x, int64_t y, bool force) override
    {
        pointer.push_back(std::to_string(buttons) + " " + std::to_string(x) + " " + std::to_string(y) + (force ? " forced" : ""));
    }

    void toggleClipboardAutoSync() override { sessionActions.push_back("toggle clipboard auto sync"); }
    void sendClipboard() override { sessionActions.push_back("send clipboard"); }
    void getClipboard() override { sessionActions.push_back("get clipboard"); }

    YSmartPtr<ViewerWindowFakeSession> session;
    YSmartPtr<HVRemoteConnectionInfo> info;
    YSmartPtr<RFBServerSettings> entry;
    std::vector<float> scales;
    std::vector<std::string> pointer;
    // The clipboard actions asked of the session.
    std::vector<std::string> sessionActions;
    int closes = 0;
    YSmartPtr<YDictionary> lastState;
    bool observing = false, playback = false;
};

} // namespace halvane::test
