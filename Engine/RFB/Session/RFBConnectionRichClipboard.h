#pragma once
// The rich clipboard of a VNC session with a server that speaks it: whether the server showed
// it (with or without promises of its own), the server's pasteboard named in its promises, the
// sequence of the promises sent to it, and the server's one request waiting for the local
// clipboard's data. The session reads and writes the messages; its mutex guards this.

#include "Engine/RFB/Session/RFBClipboard.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class RFBConnectionRichClipboard {
public:
    bool isActive() const { return shown_ || promises_; }
    bool hasPromises() const { return promises_; }
    // The server speaks the rich clipboard but promised nothing yet.
    void markShown() { shown_ = true; }
    // The server promised its pasteboard's contents.
    void takePromises(YString* pasteboardName);
    YString* pasteboardName() const { return pasteboardName_.get(); }

    // The sequence of the next promises sent, and the one last sent.
    uint32_t nextSequence() { return static_cast<uint32_t>(++sequence_); }
    uint32_t sequence() const { return static_cast<uint32_t>(sequence_); }

    // The server's request (a later one replaces it) and the types it takes, in its order.
    void takeRequest(YObject* request, YArray* types);
    // Answers the waiting request once: the first of its types the clipboard has, with the
    // pasteboard the request names. -1 with no request waiting or nothing to answer it with.
    YResult answerRequest(RFBClipboard* clipboard, YSmartPtr<YString>* pasteboard, YSmartPtr<YString>* type,
                          YSmartPtr<YData>* data);

    void reset();

private:
    YSmartPtr<YString> pasteboardName_;
    YSmartPtr<YObject> request_;
    YSmartPtr<YArray> requestTypes_;
    int32_t sequence_ = 0;
    bool shown_ = false;
    bool promises_ = false;
    bool requestPending_ = false;
};
