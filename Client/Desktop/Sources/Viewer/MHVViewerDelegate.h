#pragma once
// The session as its viewer sees it (the server connection): the viewer attaches and detaches
// itself, reports its window's key state and close, reads the session's modes and companions,
// and hands its actions on. The session operations that not every server connection offers yet
// default to doing nothing.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVCommonSettings;
class HVRemoteConnection;
class HVRemoteConnectionInfo;
class HVViewerWithActions;
class YDictionary;
class YString;

class MHVViewerDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVViewerDelegate"

    virtual void attachViewer(HVViewerWithActions* viewer) = 0;
    virtual void detachViewer() = 0;
    virtual void viewerActivated() = 0;
    virtual void viewerDeactivated() = 0;
    // The window closed; the state is the dictionary stored with the entry (may be null).
    virtual void viewerClosed(YDictionary* windowState) = 0;
    virtual void setObserveMode(bool observe) = 0;
    virtual void setRendererScale(float scale) = 0;

    virtual bool isObserving() const = 0;
    virtual bool isObserveOnly() const = 0;
    virtual bool isPlayback() const = 0;
    virtual int32_t keyboardMode() const = 0;
    virtual YString* keyboardProfile() const = 0;
    virtual HVRemoteConnection* remoteConnection() const = 0;
    virtual HVRemoteConnectionInfo* connectionInfo() const = 0;
    virtual HVCommonSettings* settings() const = 0;

    // The keyboard mode's name while the viewer holds the input focus, else null.
    virtual YSmartPtr<YString> focusedKeyboardModeName() const { return nullptr; }
    virtual YSmartPtr<YString> keyboardModeName() const { return nullptr; }
    // Wall-clock seconds at which the recording started; 0 when none runs.
    virtual double recordingStartTime() const { return 0; }
    virtual bool recordingEnded() const { return false; }

    // Actions on the session.
    virtual void toggleClipboardAutoSync() {}
    virtual void setClipboardAutoSync(bool) {}
    virtual void sendClipboard() {}
    virtual void getClipboard() {}
    virtual void takeScreenshot() {}
    virtual void startRecording() {}
    virtual void stopRecording() {}
    virtual void toggleHideLocalCursor() {}
    virtual void toggleAlwaysShowCursor() {}
    virtual void setDisplay(int64_t) {}
    virtual void setDisplayMode(int64_t, int64_t) {}
    virtual void setRDPScale(YString*) {}
    virtual void setBPP(int32_t) {}
    virtual void setAppleQuality(YString*) {}
    virtual void setVESKQuality(YString*) {}
    virtual void toggleAppleServerScaling() {}
    virtual void setServerOS(YString*) {}
    virtual void toggleSound() {}
    virtual void playbackSpeedDown() {}
    virtual void playbackSpeedUp() {}
    virtual void restartPlayback() {}

protected:
    MHVViewerDelegate() = default;
    ~MHVViewerDelegate() = default;
};
