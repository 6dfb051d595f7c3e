#pragma once
// What the protocol reader reports to its session, one operation per kind of server message.
// Every operation gets the calling reader first; each has an empty default so that a session (or
// a test) implements only what it uses. The reader calls them on the session thread, never while
// it holds the framebuffer layer's lock.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class RFBClient;
class RFBNetworkSource;
class YArray;
class YBitmapGeneric;
class YData;
class YString;

class MRFBClientDelegate : public MObject {
public:
    static const YClassName kClassName; // "MRFBClientDelegate"

    // Answer of rfbClientDidReceiveUltraClipboard when the delegate read none of the payload.
    static constexpr YResult kPayloadNotTaken = 1;

    // A decoded rectangle: before the first complete frame once per rectangle (complete false),
    // afterwards once per update (complete true); the rectangle is the framebuffer's changed one.
    virtual void rfbClientDidUpdateFramebuffer(RFBClient*, bool complete, YIntRect changed);
    // A FramebufferUpdate's header was read; its rectangles follow (none for an empty update).
    virtual void rfbClientWillReadFramebufferUpdate(RFBClient*);
    virtual void rfbClientDidResizeFramebuffer(RFBClient*, int64_t logicalWidth, int64_t logicalHeight,
                                               int64_t physicalWidth, int64_t physicalHeight);
    virtual void rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y);
    virtual void rfbClientDidChangeCursorShape(RFBClient*, YBitmapGeneric* bitmap, int64_t hotspotX,
                                               int64_t hotspotY, bool scaled);
    virtual void rfbClientDidReceiveDisplayInfo(RFBClient*, int64_t logicalWidth, int64_t logicalHeight,
                                                YArray* displays, bool secondForm, int64_t physicalWidth,
                                                int64_t physicalHeight, uint32_t displayId);
    // The picture is null when the server sent none the reader could take.
    virtual void rfbClientDidReceiveUserInfo(RFBClient*, YString* name, YBitmapGeneric* image);
    virtual void rfbClientWillReceiveClipboardResponse(RFBClient*);
    virtual void rfbClientDidReceiveClipboardResponse(RFBClient*, uint32_t requestId, YData* scrap);
    virtual void rfbClientDidReceiveDragEvent(RFBClient*, uint32_t pasteboardSessionId, YData* scrap);
    virtual void rfbClientDidReceiveCutText(RFBClient*, YString* text);
    // An UltraVNC extended-clipboard payload: `length` bytes wait in the source. The delegate
    // either reads exactly them and answers 0 (or a read's failure), or reads nothing and answers
    // kPayloadNotTaken, and the reader drops them. The default takes nothing.
    virtual YResult rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t flags, RFBNetworkSource* source,
                                                      int64_t length);
    virtual void rfbClientDidReceiveRichClipboardAvailable(RFBClient*, uint32_t sequence,
                                                           YString* pasteboardName, YArray* types);
    // The request names the pasteboard (the message's first text); the types are its second
    // text split at tabs.
    virtual void rfbClientDidReceiveRichClipboardRequest(RFBClient*, uint32_t requestId, YObject* request,
                                                         YArray* types);
    virtual void rfbClientWillReceiveRichClipboardData(RFBClient*);
    virtual void rfbClientDidReceiveRichClipboardData(RFBClient*, YString* pasteboardName, YString* type,
                                                      YData* data);
    virtual void rfbClientDidReceiveBell(RFBClient*);
    virtual void rfbClientDidReceiveLocalUserClosedConnection(RFBClient*);
    virtual void rfbClientDidReceiveTickle(RFBClient*);
    virtual void rfbClientDidChangeDisplaySleep(RFBClient*, bool sleeping);
    virtual void rfbClientDidReceivePasteboardChanged(RFBClient*);
    virtual void rfbClientDidReceivePasteboardDataNeeded(RFBClient*);
    virtual void rfbClientDidChangeCursorVisibility(RFBClient*, bool visible);
    virtual void rfbClientDidReceiveLockState(RFBClient*, bool locked);
    // The path the server asks files for.
    virtual void rfbClientDidReceiveFileRequest(RFBClient*, YObject* request);
    // A file-copy message: (session id, command, payload).
    virtual void rfbClientDidReceiveFileTransferMessage(RFBClient*, int32_t first, int32_t second,
                                                        YData* message);

protected:
    MRFBClientDelegate() = default;
    ~MRFBClientDelegate() = default;
};
