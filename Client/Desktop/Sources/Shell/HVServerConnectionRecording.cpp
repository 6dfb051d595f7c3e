// Screenshots and session recordings, saved where the user chooses in a save panel under a name
// made of the entry's name and the local date and time, and the playback of a recording: its
// start, restart and the speed table. Failures are logged only.

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVRecordingControl.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Image/YPNGWriter.h"

#include <string>

namespace {

const char* const kHVServerConnectionRecordingTag = "ServerConnection";
// Each extension serves three times: in the name the panel offers, as its one allowed type, and in
// cookedPath. It must be lower case and without a dot, as cookedPath compares it with a lowered
// extension and adds the dot itself.
constexpr const char* kScreenshotExtension = "png";
constexpr const char* kRecordingExtension = "hvrec";

// Seconds since 1970 that stand for "now" in tests; 0: the system's clock.
double gCurrentTimeForTesting = 0;

// Both the dates in file names and recordingStartTime_ come from here, so one test value fixes
// them together.
double currentTime() { return gCurrentTimeForTesting != 0 ? gCurrentTimeForTesting : YCurrentTime(); }

// "<name> <date>" with the local date and time, seconds only when asked for.
YSmartPtr<YString> datedName(const std::string& name, bool withSeconds)
{
    int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    YDate(currentTime()).getComponents(false, &day, &month, &year, &hour, &minute, &second, &weekday);
    if (withSeconds)
        return YString::stringWithFormat("%s %04d-%02d-%02d %02d.%02d.%02d", name.c_str(), year, month, day, hour,
                                         minute, second);
    // Dots part the hours from the minutes because a colon is not allowed in Windows file names.
    // Year, month and day come first with leading zeros, so names of the same entry sort by time.
    return YString::stringWithFormat("%s %04d-%02d-%02d %02d.%02d", name.c_str(), year, month, day, hour, minute);
}

// The path with the extension appended unless it ends in it (compared in lower case).
YSmartPtr<YString> cookedPath(const YString* path, const char* extension)
{
    // "Shot.PNG" is lowered to "png", matches and keeps its own spelling; "photo.jpg" does not
    // match and becomes "photo.jpg.png" instead of having its extension replaced. A path without
    // an extension takes the same way as a different one.
    YSmartPtr<YString> current = path->pathExtension();
    YSmartPtr<YMutableString> lower = current ? current->lowercaseString() : nullptr;
    if (lower && lower->isEqualToString(YStr(extension).get())) return const_cast<YString*>(path);
    return YString::stringWithFormat("%s.%s", path->UTF8String(), extension);
}

// Gives null for a missing bitmap, for one without pixels and when the writer fails, so the caller
// has a single case to handle.
YSmartPtr<YData> encodedPNG(YBitmap* bitmap)
{
    if (!bitmap || !bitmap->pixels()) return nullptr;
    YPNGWriter::Pixels pixels;
    // The struct only points into the bitmap's memory, so the bitmap must stay alive until the
    // writer returns. The row length is passed on its own because it can't be derived safely from
    // the width when rows are padded.
    pixels.bytes = static_cast<const uint8_t*>(bitmap->pixels());
    pixels.width = bitmap->size().width;
    pixels.height = bitmap->size().height;
    pixels.bytesPerRow = bitmap->bytesPerRow();
    pixels.format = bitmap->pixelFormat();
    YSmartPtr<YMutableData> png = YMutableData::data();
    return YPNGWriter::writeOpaque(pixels, png.get()) == kYResultOK ? png : nullptr;
}

} // namespace

// The value is shared by the whole process, not held per connection; passing 0 returns to the
// system's clock.
void HVServerConnection::setCurrentTimeForTesting(double secondsSince1970) { gCurrentTimeForTesting = secondsSince1970; }

// Falls back to the localized text when there is no connection, no settings or an empty name, so a
// file name never begins with a blank where the entry's name belongs.
std::string HVServerConnection::entryNameOr(const char* fallback, const char* comment) const
{
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    YSmartPtr<YString> name = copy ? copy->name() : nullptr;
    if (!name || name->length() == 0) name = YLocalizedString(fallback, comment);
    return HVPrintable(name.get(), "");
}

// Shared by screenshots and recordings. The file name comes without its extension, which is added
// here. Whichever way the panel runs, the answer goes to the same completion, and a null path
// there means that the user cancelled.
void HVServerConnection::runSavePanel(const char* title, const char* titleComment, const YString* directory,
                                      const YString* fileName, const char* extension,
                                      void (HVServerConnection::*completion)(YObject*))
{
    YSmartPtr<YSavePanel> panel = YSavePanel::savePanel();
    if (!panel) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "no save panel.");
        return;
    }
    panel->setTitle(YLocalizedString(title, titleComment).get());
    panel->setInitialDirectory(directory);
    panel->setInitialFilename(YString::stringWithFormat("%s.%s", HVPrintable(fileName, ""), extension).get());
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    types->addObject(YStr(extension).get());
    panel->setAllowedFileTypes(types.get());
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    options->setObjectForKey(YNumber::numberWithBool(true).get(), YStr("showAsSheet").get());
    panel->setOptions(options.get());
    // An asynchronous panel lets this method return before the user has chosen, so callers must
    // not expect a file when it comes back; the modal one calls the completion before returning.
    if (panel->isAsynchronous()) {
        // Connected before the panel begins, so that no answer can come while nobody listens.
        panel->didComplete.addSynchronous(this, completion);
        panel->begin();
    } else {
        YSmartPtr<YString> path = panel->runModal();
        (this->*completion)(path.get());
    }
}

// Only opens the panel; no picture is taken yet. The date in the offered name is therefore the
// moment of the command, not that of the capture.
void HVServerConnection::takeScreenshot()
{
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "taking screenshot.");
    YSmartPtr<YString> name = datedName(entryNameOr("Screenshot", "Screenshot - default filename"), true);
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    YSmartPtr<YString> pictures = folders ? folders->picturesDirectory() : nullptr;
    runSavePanel("Save Screenshot", "Viewer Toolbar - screenshot save dialog", pictures.get(), name.get(),
                 kScreenshotExtension, &HVServerConnection::screenshotPanelCompleted);
}

void HVServerConnection::screenshotPanelCompleted(YObject* path) { saveScreenshot(YCastPtr<YString>(path)); }

// Runs once the panel has answered and captures the viewer at that point, so the file shows the
// picture as it is after the choice. The image is encoded fully in memory before the file is
// touched: a failed capture or encoding leaves nothing on disk.
void HVServerConnection::saveScreenshot(const YString* path)
{
    if (!path) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "screenshot: canceled.");
        return;
    }
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "screenshot: selected path: [%s].", path->UTF8String());
    YSmartPtr<YString> cooked = cookedPath(path, kScreenshotExtension);
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "screenshot: cookedPath: %s.", cooked->UTF8String());
    YSmartPtr<YBitmap> image = viewer_ ? viewer_->captureScreenshot(YIntSize{0, 0}) : nullptr;
    YSmartPtr<YData> png = encodedPNG(image.get());
    if (!png) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "screenshot: screenshotData() == NULL.");
        return;
    }
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    // Without a file manager the result is a plain failure, so this case is logged the same way as
    // a failed write.
    const YResult result = files ? files->createFileAtPath(cooked.get(), png.get()) : kYResultFail;
    if (result != kYResultOK)
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "screenshot: %s (%d).", YResultMessage(result), result);
    else
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "screenshot: done.");
}

// Builds the offered name in two steps: the entry's name, then the cloud machine's UID in brackets
// if the entry belongs to one. Entry "Office" on machine "M1" gives "Office (M1) 2024-03-05
// 09.07.hvrec".
void HVServerConnection::startRecording()
{
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "starting recording.");
    std::string name = entryNameOr("Record", "[Desktop] Recording save panel - default filename");
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    YSmartPtr<YString> uid = copy ? copy->serverUid() : nullptr;
    HVServerList* list = serverList();
    // Each lookup depends on the one before it, and a null anywhere along the chain simply leaves
    // the name without a machine.
    YSmartPtr<HVCloudSettings> cloud = uid && list ? list->cloudServerForSubsettingUID(uid.get()) : nullptr;
    YSmartPtr<YString> machine = cloud ? cloud->agentMachineUID() : nullptr;
    if (machine && machine->length() > 0) name += std::string(" (") + machine->UTF8String() + ")";
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    YSmartPtr<YString> documents = folders ? folders->documentsDirectory() : nullptr;
    runSavePanel("Save Recording", "[Desktop] Recording save panel - title", documents.get(),
                 datedName(name, false).get(), kRecordingExtension, &HVServerConnection::recordingPanelCompleted);
}

void HVServerConnection::recordingPanelCompleted(YObject* path) { recordToPath(YCastPtr<YString>(path)); }

// Starts the recording in the session that is connected when the panel answers, which need not be
// the one present when it was opened.
void HVServerConnection::recordToPath(const YString* path)
{
    if (!path) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "recording: canceled.");
        return;
    }
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "recording: selected path: [%s].", path->UTF8String());
    YSmartPtr<YString> cooked = cookedPath(path, kRecordingExtension);
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "recording: cookedPath: %s.", cooked->UTF8String());
    // Looked up before the stream is opened, so a session that can't record doesn't leave an empty
    // file behind.
    MHVRecordingControl* recorder = YCastPtr<MHVRecordingControl>(remoteConnection());
    if (!recorder) return;
    YSmartPtr<YOutputStream> stream = YOutputStream::outputStreamWithFile(cooked.get());
    // A file that cannot be made starts nothing: a recording into no file would be lost unseen.
    if (!stream) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "recording: %s (%d).", YResultMessage(kYResultFail),
             kYResultFail);
        return;
    }
    recorder->startRecording(stream.get());
    // Set only after the recorder was told to start; a cancelled panel or a file that can't be
    // made leaves the earlier value in place.
    recordingStartTime_ = currentTime();
}

// Asks the session to finish and changes nothing here: recordingStartTime_ keeps its value, and
// the viewer's mark follows only when onRecordingChanged arrives.
void HVServerConnection::stopRecording()
{
    if (MHVRecordingControl* recorder = YCastPtr<MHVRecordingControl>(remoteConnection()))
        recorder->finishRecording();
}

// Replaces whatever session is there with one that plays the recording, so it also serves to
// switch from one recording to another.
void HVServerConnection::playRecording(const YString* path)
{
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "******** PLAY RECORDING ********");
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "playing recording %s.", HVPrintable(path, "NULL"));
    if (remoteConnection()) drop();
    // Must come before startSession: handOverRecording takes the path from playback_, not from an
    // argument. It also clears the end mark that a previous recording may have left.
    playback_.startPlaying(path);
    setState(kHVServerConnectionEstablishing);
    YSmartPtr<HVRemoteConnectionInitArgs> args = makePlaybackInitArgs();
    startSession(args);
}

// Opens the stored path and gives the stream to the session. False means only that the player
// refused with an error; a session that needs no stream counts as success.
bool HVServerConnection::handOverRecording()
{
    // A session without the control, or one that declines the stream, finds its recording itself.
    MHVPlaybackControl* player = YCastPtr<MHVPlaybackControl>(remoteConnection());
    if (!player) return true;
    // A file that cannot be opened still reaches the player, without a stream; it decides.
    YString* path = playback_.recordingPath();
    YSmartPtr<YInputStream> stream = path ? YFileInputStream::inputStreamWithPath(path) : nullptr;
    const YResult result = player->setPlaybackStream(stream.get());
    // Tested ahead of the general check for negative results, so that a player which declines the
    // stream is never taken for one that failed.
    if (result == kYResultNotImplemented) return true;
    if (result < 0) {
        YLog(kHVServerConnectionRecordingTag, this, kYLogLevelInfo, "the recording can't be played.");
        return false;
    }
    return true;
}

// Null when the session doesn't offer the control, which callers have to check before use.
MHVPlaybackControl* HVServerConnection::playbackControl() const
{
    return YCastPtr<MHVPlaybackControl>(remoteConnection());
}

// Only sets the mark. The session is not dropped, which is what allows restartPlayback to give the
// same player a new stream. A notice that comes without a connection or outside playback is
// ignored.
void HVServerConnection::onEndOfRecording(MHVPlaybackControl*)
{
    if (!remoteConnection() || !playback_.isPlayback()) return;
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "end of recording.");
    playback_.setRecordingEnded(true);
}

// Takes the state from the session instead of assuming it in recordToPath or stopRecording, so the
// viewer shows what the session reports.
void HVServerConnection::onRecordingChanged(bool recording)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "recording %s.", recording ? "on" : "off");
    if (viewer_) viewer_->recordingChanged(recording);
}

// Restarts within the running session: a newly opened stream begins at the start of the file, so
// no reconnect is needed. The speed index is not touched, and the end mark is cleared for the new
// run.
void HVServerConnection::restartPlayback()
{
    MHVPlaybackControl* player = playbackControl();
    YString* path = playback_.recordingPath();
    if (player && path) {
        YSmartPtr<YInputStream> stream = YFileInputStream::inputStreamWithPath(path);
        player->setPlaybackStream(stream.get());
    }
    playback_.setRecordingEnded(false);
}

// Sends the current row to the player as two integers, so 1/4 arrives exactly and without
// rounding. Nothing is sent unless the row, both numbers and the player are present.
void HVServerConnection::applyPlaybackSpeed()
{
    const YDictionary* entry = playback_.speedEntry();
    YSmartPtr<YNumber> numerator = entry ? entry->numberForKey(YStr("numer").get()) : nullptr;
    YSmartPtr<YNumber> denominator = entry ? entry->numberForKey(YStr("denom").get()) : nullptr;
    MHVPlaybackControl* player = playbackControl();
    if (!numerator || !denominator || !player) return;
    YLog(kHVServerConnectionRecordingTag, this, kYLogLevelDebug, "setting playback speed: %d/%d.", numerator->intValue(),
         denominator->intValue());
    player->setPlaybackSpeed(numerator->longLongValue(), denominator->longLongValue());
}

// Applies the speed even if the table is already at its end: from "1x", three calls send 1/2, 1/4
// and 1/4 again.
void HVServerConnection::playbackSpeedDown()
{
    playback_.slower();
    applyPlaybackSpeed();
}

// The index moves before the speed is applied, since applyPlaybackSpeed reads the row from
// playback_. From "32x" the call sends 64/1, and a further one repeats it.
void HVServerConnection::playbackSpeedUp()
{
    playback_.faster();
    applyPlaybackSpeed();
}

YSmartPtr<YString> HVServerConnection::playbackSpeedName() const { return playback_.speedName(); }
