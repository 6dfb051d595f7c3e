#pragma once
// The Apple screen-sharing features of a VNC session that the user interface takes from it by
// cast: drag and drop between the remote screen and the local desktop, the retrieval of dragged
// files, and the server's notices. While the session reconnects every operation answers -1504
// and writes nothing. Events fire on the session thread with the session mutex held; handlers
// added without an executor run later on the main thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVAppleDrag;
class HVRemoteConnection;
class YArray;
class YBitmap;
class YObject;
class YString;

class MHVAppleRFBFeatures : public MObject {
public:
    static const YClassName kClassName; // "MHVAppleRFBFeatures"

    // The drag object of the current connection (a new one for every connect).
    virtual HVAppleDrag* dragObject() const = 0;
    // Starts a drag from the remote screen and announces it: 0 (also when dragging is not
    // available, then nothing is sent).
    virtual YResult startDrag() = 0;
    // Drops the drag object's clipboard onto the remote screen; -1 when dragging is not available.
    virtual YResult drop() = 0;
    // Tells the server the current session's drop carries nothing: 0.
    virtual YResult dropWithoutData() = 0;
    // Asks the file transfer to fetch the server items into the local folder: 0.
    virtual YResult retrieveFiles(YObject* serverItems, YObject* localFolder) = 0;
    // Fetches remote files dragged out of the screen into a local folder through retrieveFiles.
    // The paths come from the server: one whose last component is empty, "." or "..", or that
    // holds a NUL, is left out, so nothing lands outside the folder. -5 when no path is left,
    // -4 for more than kMaxDraggedItems of them (each is a transfer of its own, all started at
    // once), -501 when the folder is no folder the user can write into, else retrieveFiles'
    // answer.
    virtual YResult downloadDraggedFiles(const YArray* remotePaths, const YString* localFolder);
    static constexpr uint64_t kMaxDraggedItems = 1000;
    // The last component of a remote path as a local file name, or null when it is none.
    static YSmartPtr<YString> localNameOfRemotePath(const YString* remotePath);

    // (session, drag object): the server's drag reply filled the drag object's clipboard.
    YCallback<HVRemoteConnection*, HVAppleDrag*> dragDataReceived;
    YCallback<HVRemoteConnection*> localUserClosedConnection;
    // (session, sleeping).
    YCallback<HVRemoteConnection*, bool> displaySleepChanged;
    // (session, the name of the user on the console, the user's picture or null).
    YCallback<HVRemoteConnection*, YString*, YBitmap*> userInfoReceived;

protected:
    MHVAppleRFBFeatures() = default;
    ~MHVAppleRFBFeatures() = default;
};
