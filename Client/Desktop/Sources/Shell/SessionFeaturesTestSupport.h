/*
 * Lets a test drive one server connection from both ends. The fixture's connect() makes an entry
 * of the test kind, the class factory supplies a FeaturesSession for it, and a FeaturesViewer is
 * attached by hand. What the connection then does ends as plain text in the vectors of session,
 * viewer and save panel, while the raise methods send events the other way. The statics nextLive
 * and last carry objects past the factory, whose creators take no arguments: nextLive has to be
 * set before the session is made, last is read once a panel exists, and TearDown clears both.
 */
#pragma once
// What the tests of the server connection's session features share: a session of a test kind
// that offers the clipboard, recording and playback interfaces and writes down every call, keeps
// the settings applied to it as its own (as a protocol's session does), and raises its clipboard
// events as a session thread would; a viewer that records its notices and hands out a picture;
// and a save panel that records how it was set up and answers as the test says.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVRecordingControl.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace halvane::test::shell {

// A null string, or one without UTF-8 text, becomes "<null>", since a std::string must not be
// built from a null pointer.
inline std::string featuresText(const YString* text) { return text && text->UTF8String() ? text->UTF8String() : "<null>"; }

// "type,type" of a clipboard's types; "all" for none.
inline std::string typesOf(const HVClipboard* clipboard)
{
    // Null and empty stay apart in the records: a null clipboard reads "all", one that holds no
    // types reads as an empty string.
    if (!clipboard) return "all";
    std::string out;
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; i < types->count(); ++i)
        out += (i ? "," : "") + featuresText(YCastPtr<YString>(types->objectAtIndex(i)));
    return out;
}

class FeaturesSession : public TestKindSession<FeaturesSession>,
                        public MHVClipboardOperations,
                        public MHVRecordingControl,
                        public MHVPlaybackControl {
public:
    static inline const char kFeaturesClassNameText[] = "ShellFeaturesSession";
    static inline const YClassName kSessionClassName = kFeaturesClassNameText;
    static inline const char* const kType = "connectionTypeShellFeatures";
    // The settings the next session holds as its own (its copies are made of them).
    static inline YSmartPtr<RFBServerSettings> nextLive;

    FeaturesSession() : live(nextLive) {}
    void* cast(YClassName name) const override
    {
        if (name == kSessionClassName) return self();
        // With several bases each interface sits at its own address inside the object, so the
        // static_cast has to pick the right one before the pointer turns into void*. Returning
        // plain this would give callers a wrong address.
        if (name == MHVClipboardOperations::kClassName)
            return const_cast<MHVClipboardOperations*>(static_cast<const MHVClipboardOperations*>(this));
        if (name == MHVRecordingControl::kClassName)
            return const_cast<MHVRecordingControl*>(static_cast<const MHVRecordingControl*>(this));
        if (name == MHVPlaybackControl::kClassName)
            return const_cast<MHVPlaybackControl*>(static_cast<const MHVPlaybackControl*>(this));
        return RecordingSession::cast(name);
    }
    YObject* object() const override { return const_cast<FeaturesSession*>(this); }

    YSmartPtr<RFBServerSettings> settingsCopy() const override
    {
        // Callers get a copy, so what they change in it does not reach live. Without live settings
        // the copy is made of the base session's ownSettings().
        return RFBServerSettings::copyOf(live ? live.get() : ownSettings());
    }
    void applyLiveSettings(RFBServerSettings* settings) override
    {
        // Holds the very object passed in, not a copy; the next settingsCopy() is made of it.
        live = settings;
        calls.push_back("apply");
    }

    // MHVClipboardOperations.
    YSmartPtr<HVClipboard> newClipboard() override { return makesClipboards ? YMake<HVClipboard>() : nullptr; }
    YResult sendClipboardPromises(HVClipboard* clipboard) override
    {
        calls.push_back("promises " + typesOf(clipboard));
        return kYResultOK;
    }
    // Records, for a type "T" and the text "hi", "data T hi"; without text the entry ends after
    // the types. The clipboard must not be null here, as its text is read first. It is kept in
    // sent even when sendResult is set to a failure.
    YResult sendClipboardData(HVClipboard* clipboard) override
    {
        YSmartPtr<YString> text = clipboard->text();
        calls.push_back("data " + typesOf(clipboard) + (text ? " " + featuresText(text.get()) : ""));
        sent.push_back(clipboard);
        return sendResult;
    }
    // A null clipboard is recorded as "request all". Only the call is noted and answered with
    // requestResult; data arrives when the test calls raiseReceived().
    YResult requestClipboardData(HVClipboard* wanted) override
    {
        calls.push_back("request " + typesOf(wanted));
        return requestResult;
    }
    // This and the other raise methods hold the session's mutex for the whole call, so handlers
    // run on the caller's thread with that lock taken.
    void raiseDataRequested(HVClipboard* wanted)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onDataRequested.call(this, wanted);
    }
    void raiseDataSent(int32_t code)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onDataSent.call(this, code);
    }
    void raisePromises(HVClipboard* promises)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onPromisesReceived.call(this, promises);
    }
    void raiseReceiving()
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onWaitingForData.call(this);
    }
    void raiseReceived(HVClipboard* clipboard)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onDataReceived.call(this, clipboard);
    }

    // MHVRecordingControl.
    void startRecording(YOutputStream* stream) override
    {
        calls.push_back(stream ? "record" : "record without stream");
        // Keeps the stream past finishRecording(), which does not clear it, so a test can still
        // look at it afterwards. A null stream replaces an earlier one.
        recording = stream;
    }
    void finishRecording() override { calls.push_back("finish"); }
    void raiseRecordingChanged(bool on)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        // Unlike the other events, this one passes no sender, only the new state.
        onRecordingChanged.call(on);
    }

    // MHVPlaybackControl.
    double position() const override { return 0; }
    double duration() const override { return 0; }
    bool isPlaying() const override { return false; }
    void pause() override {}
    void play() override {}
    double volume() const override { return 1; }
    void setVolume(double) override {}
    YResult setPlaybackStream(YInputStream* stream) override
    {
        // Notes just whether there was a stream; the stream itself is not kept.
        calls.push_back(stream ? "play stream" : "play without stream");
        return kYResultOK;
    }
    YResult setPlaybackSpeed(int64_t numerator, int64_t denominator) override
    {
        // The fraction is written as given, not reduced: 4 and 2 make "speed 4/2".
        calls.push_back("speed " + std::to_string(numerator) + "/" + std::to_string(denominator));
        return kYResultOK;
    }
    void raisePlaybackEnded()
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        onPlaybackEnded.call(this);
    }

    YSmartPtr<RFBServerSettings> live;
    // One list for settings, clipboard, recording and playback calls, so a test can also check the
    // order between them.
    std::vector<std::string> calls;
    std::vector<YSmartPtr<HVClipboard>> sent;
    YSmartPtr<YOutputStream> recording;
    bool makesClipboards = true;
    // What the next sends and requests return; set these before the action under test.
    YResult sendResult = kYResultOK;
    YResult requestResult = kYResultOK;
};

// A viewer that records the clipboard notices and shows a picture of the given size.
class FeaturesViewer : public HVViewerWithActions {
public:
    explicit FeaturesViewer(HVServerConnection* connection) : HVViewerWithActions(connection) {}
    void initViewer(bool) override {}
    void close() override {}
    void cleanup() override {}
    // The size asked for is ignored: {4, 2} in pictureSize gives a 4 x 2 bitmap whatever the
    // caller wants. The default width of 0 gives null, the case of a viewer without a picture. No
    // pixels are written here, so tests should rely on the size alone.
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override
    {
        if (pictureSize.width <= 0) return nullptr;
        YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
        if (!bitmap || bitmap->setSize(pictureSize.width, pictureSize.height) != kYResultOK) return nullptr;
        return bitmap;
    }
    void bringToFront() override {}
    void activate() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    void showClipboardSendingNotifier() override { notices.push_back("sending"); }
    void showClipboardSendErrorNotifier() override { notices.push_back("send error"); }
    void showClipboardSentNotifier() override { notices.push_back("sent"); }
    void clipboardRequested() override { notices.push_back("requested"); }
    void showClipboardReceivingNotifier() override { notices.push_back("receiving"); }
    void showClipboardReceivingErrorNotifier() override { notices.push_back("receive error"); }
    void showClipboardReceivedNotifier() override { notices.push_back("received"); }
    void showRecordingMark(bool active) override { notices.push_back(active ? "recording mark" : "no recording mark"); }

    std::vector<std::string> notices;
    YIntSize pictureSize{0, 0};
};

// Records "name=value" for every call of the save panel and keeps the completion to answer.
class FeaturesSavePanel : public YPlatformFilePanel {
public:
    void setTitle(const YString* title) override { record("title", title); }
    void setMessage(const YString*) override {}
    void setPrompt(const YString*) override {}
    void setDirectory(const YString* path) override { record("directory", path); }
    void setNameFieldValue(const YString* name) override { record("name", name); }
    // Joins the extensions with commas, "a" and "b" giving "types=a,b". A null array and an empty
    // one both give "types=".
    void setAllowedFileTypes(const YArray* extensions) override
    {
        std::string joined;
        for (uint64_t i = 0; extensions && i < extensions->count(); ++i)
            joined += (i ? "," : "") + featuresText(YCastPtr<YString>(extensions->objectAtIndex(i)));
        calls.push_back("types=" + joined);
    }
    void setAllowsOtherFileTypes(bool) override {}
    void setCanChooseFiles(bool) override {}
    void setCanChooseDirectories(bool) override {}
    void setAllowsMultipleSelection(bool) override {}
    void setShowsHiddenFiles(bool) override {}
    void setCanCreateDirectories(bool) override {}
    void setTreatsPackagesAsDirectories(bool) override {}
    // Cancels at once and leaves no record; only panels opened through begin() can be answered by
    // the test.
    int32_t runModal() override { return kCancelCode; }
    void begin(bool asSheet, Completion* done) override
    {
        calls.push_back(asSheet ? "begin=sheet" : "begin=free");
        // Nothing is performed yet: the panel stays open, so to speak, until the test calls
        // answer().
        completion = done;
    }
    YSmartPtr<YArray> chosenPaths() const override { return chosen; }
    // Answers the panel: OK with the path, or cancel for none.
    void answer(const char* path)
    {
        YSmartPtr<YMutableArray> paths = YMutableArray::array();
        if (path) paths->addObject(YString::stringWithUTF8String(path).get());
        // The paths are set before the completion runs, because it may ask for chosenPaths(). On
        // cancel they are an empty array, not null.
        chosen = paths;
        // The local reference keeps the completion alive while it runs, even if it opens this
        // panel again and so replaces the member.
        YSmartPtr<Completion> done = completion;
        if (done) done->perform(path ? kOKCode : kCancelCode);
    }

    static inline YSmartPtr<FeaturesSavePanel> last;
    static YObject* make()
    {
        // The wrapping YSavePanel goes to the factory's caller; this reference lets the test reach
        // the panel behind it. A further panel replaces it, so last is the newest one.
        last = YMake<FeaturesSavePanel>();
        return new YSavePanel(last.get());
    }
    static void install()
    {
        // Forgotten on each call, whereas the registration below happens once per program, as the
        // factory is shared by all tests.
        last = nullptr;
        static const bool installed = [] {
            YClassFactory::sharedFactory()->registerClass(YSavePanel::kClassName, &make);
            return true;
        }();
        (void)installed;
    }

    std::vector<std::string> calls;
    YSmartPtr<YArray> chosen;
    YSmartPtr<Completion> completion;

private:
    void record(const char* name, const YString* value) { calls.push_back(std::string(name) + "=" + featuresText(value)); }
};

// A server connection over a features session whose own settings are `live`, with a viewer.
class FeaturesConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        SwitchablePolicy::install();
        FeaturesSession::install();
        FeaturesSavePanel::install();
        list_ = sidebar_test::makeServerList();
        list_->start();
    }
    void TearDown() override
    {
        // The viewer is detached before the connection is dropped. The statics reset below would
        // otherwise carry over into the next test.
        if (connection_) connection_->detachViewer();
        if (connection_) connection_->drop();
        FeaturesSession::nextLive = nullptr;
        FeaturesSavePanel::last = nullptr;
        HVServerConnection::setCurrentTimeForTesting(0);
    }
    FeaturesSession* connect(RFBServerSettings* live, const char* name = "Office")
    {
        // Has to come before the connection is made and established, since the session takes its
        // settings in its constructor. Null makes it fall back to ownSettings().
        FeaturesSession::nextLive = live;
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
            YString::stringWithUTF8String(FeaturesSession::kType).get(), YString::stringWithUTF8String(name).get(),
            YString::stringWithUTF8String("127.0.0.1").get());
        // The delegate is passed twice because it implements both of the connection's delegate
        // interfaces.
        connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), entry.get(), list_.get());
        connection_->establish(false, false);
        viewer_ = YMake<FeaturesViewer>(connection_.get());
        // Needed here because FeaturesViewer's initViewer() is empty and attaches nothing.
        connection_->attachViewer(viewer_.get());
        // The pointer is borrowed from the connection, and null if there is no session or it is
        // not a FeaturesSession.
        return FeaturesSession::of(connection_->remoteConnection());
    }

    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerList> list_;
    YSmartPtr<HVServerConnection> connection_;
    YSmartPtr<FeaturesViewer> viewer_;
};

} // namespace halvane::test::shell
