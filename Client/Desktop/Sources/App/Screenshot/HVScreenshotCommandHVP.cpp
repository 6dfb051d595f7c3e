// The HVP side of the screenshot command: the password asked for on the terminal when the URL
// names a user without one, the agent's questions answered without asking (the agent chooses the
// session, the desktop takes the agent's size), and the picture from the renderer's layer: the
// framebuffer's, or the newest picture of a video layer converted to RGB.

#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// One colour of 8.8 fixed point, rounded and clamped.
uint8_t hvpVideoChannel(int32_t value)
{
    return static_cast<uint8_t>(std::clamp((value + 128) >> 8, 0, 255));
}

// BT.601 in studio range, the coding of an H.264 stream that states no colour description.
void hvpVideoPixel(int32_t luma, int32_t cb, int32_t cr, uint8_t* rgba)
{
    const int32_t y = 298 * (luma - 16);
    cb -= 128;
    cr -= 128;
    rgba[0] = hvpVideoChannel(y + 409 * cr);
    rgba[1] = hvpVideoChannel(y - 100 * cb - 208 * cr);
    rgba[2] = hvpVideoChannel(y + 516 * cb);
    rgba[3] = 0xFF;
}

// A picture whose planes the info checked against its bytes, as RGBA rows; each chroma sample
// serves the pixels it covers.
void hvpVideoRows(const YGLVideoSpriteVideoInfo& info, const uint8_t* bytes, uint8_t* out)
{
    for (int64_t row = 0; row < info.height; ++row, out += info.width * 4) {
        if (info.format == YGLVideoSpriteVideoInfo::kPacked422) {
            // Cb Y0 Cr Y1 for each pair of pixels.
            const uint8_t* line = bytes + info.offset0 + row * info.pitch0;
            for (int64_t x = 0; x < info.width; ++x) {
                const uint8_t* pair = line + (x / 2) * 4;
                hvpVideoPixel(pair[1 + 2 * (x % 2)], pair[0], pair[2], out + x * 4);
            }
            continue;
        }
        // A last odd row or column has no chroma of its own: it takes its neighbour's.
        const uint8_t* luma = bytes + info.offset0 + row * info.pitch0;
        const int64_t chromaRow = std::min(row / 2, info.chromaHeight() - 1);
        const uint8_t* chroma = bytes + info.offset1 + chromaRow * info.pitch1 * 2;
        for (int64_t x = 0; x < info.width; ++x) {
            const uint8_t* pair = chroma + std::min(x / 2, info.chromaWidth() - 1) * 2;
            hvpVideoPixel(luma[x], pair[0], pair[1], out + x * 4);
        }
    }
}

} // namespace

bool HVScreenshotCommand::prepareHVP(HVPSettings* entry)
{
    YSmartPtr<YString> user = entry->stringForKey(YStr("hvp.username").get());
    YSmartPtr<YString> password = entry->stringForKey(YStr("hvp.password").get());
    if (!user || user->length() == 0 || (password && password->length() > 0)) return true;
    std::string typed;
    if (!HVTerminal::askHidden("Password: ", &typed)) {
        fail("the agent wants a password and there is no terminal to ask for it");
        return false;
    }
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
    fail("the agent wants credentials that the URL does not hold (username and password)");
}

void HVScreenshotCommand::sessionSessionsAvailable(HVRemoteConnection* session, YArray*)
{
    if (MHVRemoteConnectionHVP* hvp = YCastPtr<MHVRemoteConnectionHVP>(session)) hvp->selectSession(nullptr);
}

void HVScreenshotCommand::sessionDesktopSizeRequest(HVRemoteConnection* session)
{
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session);
    if (!hvp) return;
    const YIntSize size = hvp->desktopLayoutSize();
    hvp->setDesktopSize(int32_t(size.width), int32_t(size.height), 1.0, 1.0);
}

bool HVScreenshotCommand::hvpVideoPicture(std::vector<uint8_t>* rows, YPNGWriter::Pixels* pixels) const
{
    HVGLRenderer* renderer = YCastPtr<HVGLRenderer>(renderer_.get());
    YSmartPtr<YMediaSample> sample;
    for (int64_t i = 0; renderer && !sample && i < renderer->layerCount(); ++i)
        if (YSmartPtr<HVGLVideoLayer> video = YCast<HVGLVideoLayer>(renderer->layerAtIndex(i).get())) sample = video->latestSample();
    // The layout comes from the sample's type, which a decoder or the agent set: checked against
    // the bytes before any of them is read.
    YGLVideoSpriteVideoInfo info;
    if (!sample || !YGLVideoSpriteVideoInfo::fromSample(sample.get(), info)) return false;
    rows->resize(static_cast<size_t>(info.width * info.height * 4));
    hvpVideoRows(info, sample->buffer()->bytes(), rows->data());
    pixels->bytes = rows->data();
    pixels->width = info.width;
    pixels->height = info.height;
    pixels->bytesPerRow = info.width * 4;
    pixels->format = kYBitmapFormatRGBA32;
    return true;
}

YSmartPtr<RFBServerSettings> HVScreenshotCommand::playbackSettings()
{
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
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session_.get());
    if (!hvp) {
        fail("the session is not of the URL's kind");
        return false;
    }
    if (playback_) {
        YSmartPtr<YInputStream> stream = YFileInputStream::inputStreamWithPath(YStr(url_.c_str()).get());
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
