/*
 * Settles from the target's text and the file system whether a session plays a file or may record
 * one, then opens the matching stream. takeTarget() has to come first, since start() goes by the
 * playback_ it sets.
 */
#include "HVScreenshotCommandRecording.h"

#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <unistd.h>

void HVScreenshotCommandRecording::takeTarget(const std::string& target)
{
    target_ = target;
    // Text with "://" is never a recording, even if a file has that name; a plain name counts only
    // if the file exists at this moment.
    playback_ = target_.find("://") == std::string::npos && ::access(target_.c_str(), F_OK) == 0;
}

YSmartPtr<RFBServerSettings> HVScreenshotCommandRecording::playbackSettings(std::string* failure) const
{
    // Refused here because start() looks at playback_ first and would pass over the recording path
    // without a word.
    if (!recordingPath_.empty()) {
        *failure = "a recording cannot be recorded again";
        return nullptr;
    }
    // A recording plays in an HVP session of its own, which goes nowhere.
    YSmartPtr<YError> error;
    // The URL only selects the kind of settings; what is played comes from the stream start()
    // hands over.
    YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
        YURL::URLWithString(YStr("hvp://127.0.0.1").get()).get(), &error, nullptr, nullptr);
    if (!settings) *failure = "no HVP session is available to play \"" + target_ + "\"";
    return settings;
}

std::string HVScreenshotCommandRecording::start(HVRemoteConnectionHVP* hvp) const
{
    if (playback_) {
        YSmartPtr<YInputStream> stream = YFileInputStream::inputStreamWithPath(YStr(target_.c_str()).get());
        if (!stream || hvp->setPlaybackStream(stream.get()) < 0)
            return "cannot read the recording \"" + target_ + "\"";
    } else if (!recordingPath_.empty()) {
        YSmartPtr<YOutputStream> stream =
            YOutputStream::outputStreamWithFile(YStr(recordingPath_.c_str()).get());
        if (!stream) return "cannot write the recording \"" + recordingPath_ + "\"";
        // Finished with the session, when the command ends.
        hvp->startRecording(stream.get());
    }
    return "";
}
