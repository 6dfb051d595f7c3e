// The HVP side of the screenshot command: the password asked for on the terminal when the URL
// names a user without one, the agent's questions answered without asking (the agent chooses the
// session, the desktop takes the agent's size), and the picture from the renderer's layer.

#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <cstring>
#include <string>

bool HVScreenshotCommand::prepareHVP(HVPSettings* entry)
{
    YSmartPtr<YString> user = entry->stringForKey(YStr("hvp.username").get());
    YSmartPtr<YString> password = entry->stringForKey(YStr("hvp.password").get());
    // Only a user name without a password leads to the prompt. Empty strings count as absent, so
    // an entry with no user name goes on unasked, and one with a password already set keeps it.
    if (!user || user->length() == 0 || (password && password->length() > 0)) return true;
    std::string typed;
    if (!HVTerminal::askHidden("Password: ", &typed)) {
        fail("the agent wants a password and there is no terminal to ask for it");
        return false;
    }
    // The string is made from the typed buffer, so this has to come before the buffer is wiped.
    // The wipe in turn comes before the null check, so that the failing return also leaves the
    // buffer cleared.
    password = YString::stringWithUTF8String(typed.c_str());
    ::explicit_bzero(typed.data(), typed.size());
    if (!password) {
        fail("the password is not valid UTF-8");
        return false;
    }
    entry->setValueForKey(password.get(), YStr("hvp.password").get());
    return true;
}

bool HVScreenshotCommand::addHVPHandlers()
{
    // The same session is looked at through two interfaces. Both casts are checked before the
    // first handler is added, so a session of another kind fails with none of them attached.
    MHVRemoteConnectionHVP* hvp = YCastPtr<MHVRemoteConnectionHVP>(session_.get());
    MHVDesktopSize* desktop = YCastPtr<MHVDesktopSize>(session_.get());
    if (!hvp || !desktop) {
        fail("the session is not of the URL's kind");
        return false;
    }
    hvp->onAuthTypesRequested.add(this, &HVScreenshotCommand::sessionAuthTypesRequested);
    hvp->onSessionsAvailable.add(this, &HVScreenshotCommand::sessionSessionsAvailable);
    desktop->onCurrentSizeRequest.add(this, &HVScreenshotCommand::sessionDesktopSizeRequest);
    return true;
}

void HVScreenshotCommand::sessionAuthTypesRequested(HVRemoteConnection*, YArray*)
{
    // A request for credentials at this stage ends the command: the one prompt, in prepareHVP,
    // comes from the entry's settings and not from this event.
    fail("the agent wants credentials that the URL does not hold (username and password)");
}

void HVScreenshotCommand::sessionSessionsAvailable(HVRemoteConnection* session, YArray*)
{
    // The offered list is not looked at; null is passed instead of one of its sessions.
    if (MHVRemoteConnectionHVP* hvp = YCastPtr<MHVRemoteConnectionHVP>(session)) hvp->selectSession(nullptr);
}

void HVScreenshotCommand::sessionDesktopSizeRequest(HVRemoteConnection* session)
{
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session);
    if (!hvp) return;
    // The size sent back is the layout size the session itself reports, so no size of the
    // command's own enters here.
    const YIntSize size = hvp->desktopLayoutSize();
    hvp->setDesktopSize(int32_t(size.width), int32_t(size.height), 1.0, 1.0);
}

YSmartPtr<HVGLFrameBufferLayer> HVScreenshotCommand::hvpPictureLayer() const
{
    HVGLRenderer* renderer = YCastPtr<HVGLRenderer>(renderer_.get());
    // The renderer is tested in the loop condition: when there is none yet, or it is of another
    // kind, the loop does not run and the result is null. Otherwise the first frame buffer layer
    // by index is taken, and layers of other kinds are passed over.
    for (int64_t i = 0; renderer && i < renderer->layerCount(); ++i)
        if (YSmartPtr<HVGLFrameBufferLayer> layer = YCast<HVGLFrameBufferLayer>(renderer->layerAtIndex(i).get())) return layer;
    return nullptr;
}

YSmartPtr<RFBServerSettings> HVScreenshotCommand::playbackSettings()
{
    // Playback and recording exclude each other. Both null returns of this method come after fail,
    // so the reason has already been given by the time the caller sees null.
    if (!recordingPath_.empty()) {
        fail("a recording cannot be recorded again");
        return nullptr;
    }
    // A recording plays in an HVP session of its own, which goes nowhere.
    YSmartPtr<YError> error;
    YSmartPtr<RFBServerSettings> settings =
        HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr("hvp://127.0.0.1").get()).get(), &error, nullptr, nullptr);
    if (!settings) fail("no HVP session is available to play \"" + url_ + "\"");
    return settings;
}

bool HVScreenshotCommand::startHVPRecordingOrPlayback()
{
    // Needs session_ to be set already. With neither playback nor a recording path there is
    // nothing to attach and the result is true.
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session_.get());
    if (!hvp) {
        fail("the session is not of the URL's kind");
        return false;
    }
    if (playback_) {
        YSmartPtr<YInputStream> stream = YFileInputStream::inputStreamWithPath(YStr(url_.c_str()).get());
        // In playback url_ holds a file path, not a URL. A file that cannot be opened gives no
        // stream and stops the test before setPlaybackStream; a stream that the session refuses
        // with a negative result ends with the same message.
        if (!stream || hvp->setPlaybackStream(stream.get()) < 0) {
            fail("cannot read the recording \"" + url_ + "\"");
            return false;
        }
    } else if (!recordingPath_.empty()) {
        YSmartPtr<YOutputStream> stream = YOutputStream::outputStreamWithFile(YStr(recordingPath_.c_str()).get());
        if (!stream) {
            fail("cannot write the recording \"" + recordingPath_ + "\"");
            return false;
        }
        // Finished with the session, when the command ends.
        hvp->startRecording(stream.get());
    }
    return true;
}
