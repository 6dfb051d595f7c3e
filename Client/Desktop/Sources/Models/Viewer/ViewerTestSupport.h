#pragma once
// What the tests of the viewer's models share, on the fake back end and on Qt: a stand-in session
// that hands out the entry it was given and may offer the screen lock, the viewer's delegate in
// place of the server connection, and the viewer's concrete half with nothing of its own to do.
// The few answers the tests differ in are public fields, so each test sets the screen lock, the
// keyboard mode, observing and whether actions run as its own case needs.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"

#include <cstdint>

namespace halvane::test {

// A session that hands out the entry it was given; it offers the screen lock only when told to.
class ViewerModelSession : public remote_connection_test::RecordingSession, public MHVScreenLocking {
public:
    YObject* object() const override { return RecordingSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == MHVScreenLocking::kClassName && offersLocking)
            return const_cast<MHVScreenLocking*>(static_cast<const MHVScreenLocking*>(this));
        return RecordingSession::cast(name);
    }
    YSmartPtr<RFBServerSettings> settingsCopy() const override { return entry; }
    bool isScreenLockingSupported() const override { return true; }
    bool isScreenLockStateKnown() const override { return true; }
    void setScreenLocked(bool, const YString*) override {}
    bool isScreenLocked() const override { return locked; }

    YSmartPtr<RFBServerSettings> entry;
    bool offersLocking = false;
    // What the screen lock reads while offered.
    bool locked = false;
};

// The viewer's delegate over one such session: the entry is the session's, and nothing it is
// handed is kept.
class ViewerModelDelegate : public YObject, public MHVViewerDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void attachViewer(HVViewerWithActions*) override {}
    void detachViewer() override {}
    void viewerActivated() override {}
    void viewerDeactivated() override {}
    void viewerClosed(YDictionary*) override {}
    void setObserveMode(bool) override {}
    void setRendererScale(float) override {}
    bool isObserving() const override { return observing; }
    bool isObserveOnly() const override { return forced; }
    bool isPlayback() const override { return false; }
    int32_t keyboardMode() const override { return keyboard; }
    YString* keyboardProfile() const override { return nullptr; }
    HVRemoteConnection* remoteConnection() const override { return session.get(); }
    HVRemoteConnectionInfo* connectionInfo() const override { return nullptr; }
    HVCommonSettings* settings() const override { return session->entry.get(); }
    double recordingStartTime() const override { return startTime; }

    YSmartPtr<ViewerModelSession> session = YMake<ViewerModelSession>();
    bool observing = false, forced = false;
    int32_t keyboard = 0;
    double startTime = 0;
};

// The viewer's concrete half with nothing of its own to do: the models are read from its base.
// Its actions go to the base unless ignoresActions is set, for a test that only looks.
class ViewerModelViewer : public HVViewerWithActions {
public:
    explicit ViewerModelViewer(MHVViewerDelegate* delegate) : HVViewerWithActions(delegate) {}
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void activate() override {}
    void close() override {}
    void bringToFront() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    using HVViewerWithActions::performAction;
    void performAction(const YString* action, YObject* param) override
    {
        if (!ignoresActions) HVViewerWithActions::performAction(action, param);
    }
    using HVViewerWithActions::setConnectionInfoShown;
    using HVViewerWithActions::setRecordingActive;

    bool ignoresActions = false;
};

} // namespace halvane::test
