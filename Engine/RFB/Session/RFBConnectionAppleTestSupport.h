#pragma once
// What the tests of the session's Apple features share: a session on the fake Apple
// screen-sharing server (RFBAppleFileTransferTestSupport.h) with chosen init flags and entry, a
// recorder of the Apple events, and a file-copy manager that records what the session asks of it.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/RFBConnectionClipboardTestSupport.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane::test::applesession {

using applepeer::ApplePeer;
using applepeer::Lines;
using vncclipboard::field;
using vncsession::str;

// The file-copy manager the session makes through the class factory, recording its calls as
// lines ("setUp <name>", "send <paths> to <folder>", "retrieve <paths> to <folder>",
// "route <session> <command> <payload>", "drained", "cancel").
class RecordingFileTransfer : public RFBAppleFileTransferManager {
public:
    YClassName className() const override { return "RecordingFileTransfer"; }

    static void registerOnce()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            YClassFactory::sharedFactory()->registerImplementation(
                "RecordingFileTransfer", RFBAppleFileTransferManager::kClassName,
                [] { return static_cast<YObject*>(new RecordingFileTransfer()); }, 1);
        });
    }
    static Lines& calls()
    {
        static Lines lines;
        return lines;
    }

    void setUp(RFBNetworkDest* writer, const YString* name) override
    {
        writer_ = writer;
        calls().add(std::string("setUp ") + (name ? name->UTF8String() : "(null)"));
    }
    void sendItems(const YArray* paths, const YString* folder) override
    {
        calls().add("send " + joined(paths) + " to " + (folder ? folder->UTF8String() : "(null)"));
    }
    void retrieveItems(const YArray* paths, const YString* folder) override
    {
        calls().add("retrieve " + joined(paths) + " to " + (folder ? folder->UTF8String() : "(null)"));
    }
    void routeCommand(uint32_t session, uint16_t command, const YData* payload) override
    {
        std::string bytes = payload ? std::string(static_cast<const char*>(payload->bytes()), payload->length()) : "";
        calls().add("route " + std::to_string(session) + " " + std::to_string(command) + " " + bytes);
    }
    void outputDrained() override
    {
        // Every pass of an idle loop drains; one line is enough to know it came.
        if (!drainedSeen_) calls().add("drained");
        drainedSeen_ = true;
    }
    bool hasSessions() const override { return false; }
    void cancelAll() override { calls().add("cancel"); }

    static std::string joined(const YArray* paths)
    {
        std::string out;
        for (uint64_t i = 0; paths && i < paths->count(); ++i) {
            YString* path = YCastPtr<YString>(paths->objectAtIndex(i));
            out += (i ? "," : "") + std::string(path ? path->UTF8String() : "?");
        }
        return out;
    }

private:
    YSmartPtr<RFBNetworkDest> writer_;
    bool drainedSeen_ = false;
};

// The session's events as lines: "auth <code>", "validated", "error <code>", "size <w>x<h>",
// "settings", "select <user> <virtual not allowed> <vnc password>", "select failed",
// "waiting for accept", "drag <text>", "closed", "sleep <0|1>", "user <name> <w>x<h>",
// "lock <0|1>", "reconnect starting", "reconnect finished".
class AppleRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void auth(HVRemoteConnection* session, int32_t code)
    {
        lines.add("auth " + std::to_string(code));
        if (code == 0) session->continueWithInit();
    }
    void validated(HVRemoteConnection* session)
    {
        lines.add("validated");
        session->continueWithInit();
    }
    void error(HVRemoteConnection*, int32_t code) { lines.add("error " + std::to_string(code)); }
    void size(HVRemoteConnection*, int64_t width, int64_t height)
    {
        lines.add("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void settings(HVRemoteConnection*) { lines.add("settings"); }
    void starting(HVRemoteConnection*) { lines.add("reconnect starting"); }
    void finished(HVRemoteConnection*) { lines.add("reconnect finished"); }
    void select(HVRemoteConnection* session, YString* user, bool virtualNotAllowed, bool vncPassword)
    {
        lines.add("select " + std::string(user ? user->UTF8String() : "(null)") + " " +
                  std::to_string(virtualNotAllowed) + " " + std::to_string(vncPassword));
        if (answerSelect) answerSelect(session);
    }
    void selectFailed(HVRemoteConnection* session)
    {
        lines.add("select failed");
        session->continueWithInit();
    }
    void waitingForAccept(HVRemoteConnection*) { lines.add("waiting for accept"); }
    void drag(HVRemoteConnection*, HVAppleDrag* drag)
    {
        YSmartPtr<YString> text = drag->clipboard()->text();
        lines.add("drag " + std::string(text ? text->UTF8String() : "(no text)"));
    }
    void closed(HVRemoteConnection*) { lines.add("closed"); }
    void sleep(HVRemoteConnection*, bool sleeping) { lines.add("sleep " + std::to_string(sleeping)); }
    void user(HVRemoteConnection*, YString* name, YBitmap* image)
    {
        std::string picture = image ? std::to_string(image->size().width) + "x" + std::to_string(image->size().height)
                                    : "none";
        lines.add("user " + std::string(name ? name->UTF8String() : "(null)") + " " + picture);
    }
    void lock(bool locked) { lines.add("lock " + std::to_string(locked)); }

    Lines lines;
    std::function<void(HVRemoteConnection*)> answerSelect;
};
inline const YClassName AppleRecorder::kClassName = "RFBConnectionAppleRecorder";

// A session on the fake server: an Apple entry (security None unless the test sets another), the
// init flags, every Apple event recorded. selectListener false leaves sessionSelectRequested
// without a listener.
struct AppleSession : vncsession::LoopbackSession {
    AppleSession(int32_t port, uint32_t flags, const std::function<void(RFBSettings*)>& adjust = {},
                 bool selectListener = true)
        : LoopbackSession(port, vncsession::withSecurityNone([adjust](RFBSettings* entry) {
                              entry->setServerType(str("apple").get());
                              if (adjust) adjust(entry);
                          }),
                          flags)
    {
        recorder = YMake<AppleRecorder>();
        if (!rfb) return;
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        AppleRecorder* r = recorder.get();
        connection->onAuthResult.addSynchronous(r, &AppleRecorder::auth);
        connection->onFramebufferValidated.addSynchronous(r, &AppleRecorder::validated);
        connection->onError.addSynchronous(r, &AppleRecorder::error);
        connection->onSizeChanged.addSynchronous(r, &AppleRecorder::size);
        connection->onSettingsChanged.addSynchronous(r, &AppleRecorder::settings);
        connection->onAutoreconnectStarting.addSynchronous(r, &AppleRecorder::starting);
        connection->onAutoreconnectFinished.addSynchronous(r, &AppleRecorder::finished);
        if (selectListener) rfb->sessionSelectRequested.addSynchronous(r, &AppleRecorder::select);
        rfb->sessionSelectFailed.addSynchronous(r, &AppleRecorder::selectFailed);
        rfb->waitingForAccept.addSynchronous(r, &AppleRecorder::waitingForAccept);
        rfb->dragDataReceived.addSynchronous(r, &AppleRecorder::drag);
        rfb->localUserClosedConnection.addSynchronous(r, &AppleRecorder::closed);
        rfb->displaySleepChanged.addSynchronous(r, &AppleRecorder::sleep);
        rfb->userInfoReceived.addSynchronous(r, &AppleRecorder::user);
        rfb->onLockStateChanged.addSynchronous(r, &AppleRecorder::lock);
    }
    ~AppleSession()
    {
        if (connection) connection->cancel();
    }
    bool start() { return rfb && connection->start() == 0; }
    // Started, past its handshake and its first complete frame.
    bool startAndShow() { return start() && recorder->lines.waitFor("validated"); }

    YSmartPtr<AppleRecorder> recorder;
};

} // namespace halvane::test::applesession
