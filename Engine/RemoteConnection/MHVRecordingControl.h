#pragma once
// A live session that can record itself into a file: everything the session receives from then
// on, with its timing, until the recording is finished. onRecordingChanged tells when a recording
// became active (true) and when it was finished (false).

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class YOutputStream;

class MHVRecordingControl : public MObject {
public:
    static const YClassName kClassName; // "MHVRecordingControl"

    // Records into the stream; a recording that was running is dropped unfinished.
    virtual void startRecording(YOutputStream* stream) = 0;
    // Writes the recording's end and lets it go; nothing without a recording.
    virtual void finishRecording() = 0;

    YCallback<bool> onRecordingChanged;

protected:
    MHVRecordingControl() = default;
    ~MHVRecordingControl() = default;
};
