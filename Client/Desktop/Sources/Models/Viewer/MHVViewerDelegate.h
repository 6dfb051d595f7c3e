#pragma once
// The session as its viewer sees it (the server connection): the viewer attaches and detaches
// itself, reports its window's key state and close, reads the session's modes and companions,
// and hands its actions on. The session operations that not every server connection offers yet
// default to doing nothing.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVCommonSettings;
class HVRemoteConnection;
class HVRemoteConnectionInfo;
class HVViewerWithActions;
class YDictionary;
class YString;

// A trackpad swipe as the view reads it: four integer fields, the point and six floats.
struct HVSwipeFields {
    uint32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    uint16_t x = 0, y = 0;
    float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
};

// A continuous (trackpad) scroll as the view reads it: the line deltas of the three axes (axis 2,
// 1, 3), their fixed-point and point deltas, the phases, the count, the device flags (1 instant,
// 2 continuous, 4 the third bit) and the point.
struct HVScrollGestureFields {
    int16_t delta[3] = {0, 0, 0};
    int32_t fixedDelta[3] = {0, 0, 0};
    int32_t pointDelta[3] = {0, 0, 0};
    uint32_t phase = 0;
    uint32_t momentumPhase = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
    uint16_t x = 0, y = 0;
};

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
    // The multi-window viewer built its first local window.
    virtual void viewerWindowLoaded() {}
    // Whether the session takes input without the viewer window being key.
    virtual void setViewerFocused(bool) {}

    virtual bool isObserving() const = 0;
    virtual bool isObserveOnly() const = 0;
    virtual bool isPlayback() const = 0;
    virtual int32_t keyboardMode() const = 0;
    virtual YString* keyboardProfile() const = 0;
    virtual HVRemoteConnection* remoteConnection() const = 0;
    virtual HVRemoteConnectionInfo* connectionInfo() const = 0;
    virtual HVCommonSettings* settings() const = 0;

    // Input of the view; each applies the session's own rules (state, focus, observe mode).
    virtual void sendPointerEvent(uint8_t, int64_t, int64_t, bool) {}
    virtual void sendScroll(float, float, float, float) {}
    virtual void requestFocus(int64_t, int64_t) {}
    virtual void relinquishFocus() {}
    virtual void dragStarted() {}
    // Keysym, text or null, dead-key flag, down.
    virtual void sendXKeysym(uint16_t, const YString*, bool, bool) {}
    virtual void sendUnicodeString(const YString*) {}
    // Gestures: true when the event counts as handled.
    virtual bool beginGesture(int16_t, uint16_t, uint16_t) { return false; }
    virtual bool endGesture(int16_t, uint16_t, uint16_t) { return false; }
    virtual bool sendLookup(uint16_t, uint16_t) { return false; }
    virtual bool sendMagnification(uint16_t, uint16_t, float) { return false; }
    virtual bool sendRotation(uint16_t, uint16_t, float) { return false; }
    virtual bool sendSwipe(const HVSwipeFields&) { return false; }
    virtual bool sendScrollGesture(const HVScrollGestureFields&) { return false; }
    virtual bool sendSmartMagnify(uint16_t, uint16_t) { return false; }

    // The keyboard mode's name while the viewer holds the input focus, else null.
    virtual YSmartPtr<YString> focusedKeyboardModeName() const { return nullptr; }
    virtual YSmartPtr<YString> keyboardModeName() const { return nullptr; }
    // Wall-clock seconds at which the recording started; 0 when none runs.
    virtual double recordingStartTime() const { return 0; }
    virtual bool recordingEnded() const { return false; }
    // The playback's speed as the player shows it ("1x"), or null.
    virtual YSmartPtr<YString> playbackSpeedName() const { return nullptr; }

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
