#pragma once
// The screenshot job's recordings: a file named in place of the URL is a recording, played in an
// HVP session of its own that goes nowhere; "--record FILE" records the HVP session the URL
// names into the file. Each step answers "" when it went, else the line that ends the job.

#include "RizuDuvadudova/YObject.h"

#include <string>

class HVRemoteConnectionHVP;
class RFBServerSettings;

class HVScreenshotCommandRecording {
public:
    void setRecordingPath(std::string path) { recordingPath_ = std::move(path); }
    bool isRecording() const { return !recordingPath_.empty(); }
    // Takes what the command line names: a recording when it is no URL ("://") and a file of
    // that name exists.
    void takeTarget(const std::string& target);
    bool isPlayback() const { return playback_; }

    // The settings of the session that plays the recording; null with `failure` set when there
    // are none (a recording cannot be recorded again).
    YSmartPtr<RFBServerSettings> playbackSettings(std::string* failure) const;
    // Hands the session the recording to play or the file to record into.
    std::string start(HVRemoteConnectionHVP* hvp) const;

private:
    std::string target_;
    std::string recordingPath_;
    bool playback_ = false;
};
