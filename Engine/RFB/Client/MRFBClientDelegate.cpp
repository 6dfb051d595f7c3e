/*
 * Supplies the default bodies for the protocol reader's notifications, so a session overrides only
 * those it handles. All but one do nothing and return nothing, which means an event without an
 * override is silently dropped. The exception is the extended-clipboard payload, whose answer
 * tells the reader who consumes the bytes still waiting in the source. A new notification needs a
 * default here as well, or every implementer would have to supply it.
 */
#include "Engine/RFB/Client/MRFBClientDelegate.h"

const YClassName MRFBClientDelegate::kClassName = "MRFBClientDelegate";

void MRFBClientDelegate::rfbClientDidUpdateFramebuffer(RFBClient*, bool, YIntRect) {}
void MRFBClientDelegate::rfbClientWillReadFramebufferUpdate(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidResizeFramebuffer(RFBClient*, int64_t, int64_t, int64_t, int64_t) {}
void MRFBClientDelegate::rfbClientDidMoveCursor(RFBClient*, int64_t, int64_t) {}
void MRFBClientDelegate::rfbClientDidChangeCursorShape(RFBClient*, YBitmapGeneric*, int64_t, int64_t, bool) {}
void MRFBClientDelegate::rfbClientDidReceiveDisplayInfo(RFBClient*, int64_t, int64_t, YArray*, bool, int64_t,
                                                        int64_t, uint32_t)
{
}
void MRFBClientDelegate::rfbClientDidReceiveUserInfo(RFBClient*, YString*, YBitmapGeneric*) {}
void MRFBClientDelegate::rfbClientWillReceiveClipboardResponse(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidReceiveClipboardResponse(RFBClient*, uint32_t, YData*) {}
void MRFBClientDelegate::rfbClientDidReceiveDragEvent(RFBClient*, uint32_t, YData*) {}
void MRFBClientDelegate::rfbClientDidReceiveCutText(RFBClient*, YString*) {}
YResult MRFBClientDelegate::rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t, RFBNetworkSource*,
                                                              int64_t)
{
    // The answer has to agree with how much was read. With a length of 40, nothing is read here
    // and all 40 bytes still wait, so the reader must drop them. Answering 0 would claim they were
    // taken, and the reader would go on to parse clipboard bytes as the next message.
    return kPayloadNotTaken;
}
void MRFBClientDelegate::rfbClientDidReceiveRichClipboardAvailable(RFBClient*, uint32_t, YString*, YArray*) {}
void MRFBClientDelegate::rfbClientDidReceiveRichClipboardRequest(RFBClient*, uint32_t, YObject*, YArray*) {}
void MRFBClientDelegate::rfbClientWillReceiveRichClipboardData(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidReceiveRichClipboardData(RFBClient*, YString*, YString*, YData*) {}
void MRFBClientDelegate::rfbClientDidReceiveBell(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidReceiveLocalUserClosedConnection(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidReceiveTickle(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidChangeDisplaySleep(RFBClient*, bool) {}
void MRFBClientDelegate::rfbClientDidReceivePasteboardChanged(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidReceivePasteboardDataNeeded(RFBClient*) {}
void MRFBClientDelegate::rfbClientDidChangeCursorVisibility(RFBClient*, bool) {}
void MRFBClientDelegate::rfbClientDidReceiveLockState(RFBClient*, bool) {}
void MRFBClientDelegate::rfbClientDidReceiveFileRequest(RFBClient*, YObject*) {}
void MRFBClientDelegate::rfbClientDidReceiveFileTransferMessage(RFBClient*, int32_t, int32_t, YData*) {}
