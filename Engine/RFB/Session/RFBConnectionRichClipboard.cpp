/*
 * Keeps at most one server request and uses it up on the first answer, whether that succeeds or
 * not. takeRequest stores it, answerRequest tries its types in order until the clipboard gives
 * data, and reset drops it together with the promise state and the sequence.
 */
#include "Engine/RFB/Session/RFBConnectionRichClipboard.h"

void RFBConnectionRichClipboard::takePromises(YString* pasteboardName)
{
    promises_ = true;
    pasteboardName_ = pasteboardName;
}

void RFBConnectionRichClipboard::takeRequest(YObject* request, YArray* types)
{
    requestPending_ = true;
    request_ = request;
    requestTypes_ = types;
}

YResult RFBConnectionRichClipboard::answerRequest(RFBClipboard* clipboard, YSmartPtr<YString>* pasteboard,
                                                  YSmartPtr<YString>* type, YSmartPtr<YData>* data)
{
    // Leaves the caller's three outputs untouched.
    if (!requestPending_) return kYResultFail;
    *type = nullptr;
    *data = nullptr;
    for (uint64_t i = 0; requestTypes_ && i < requestTypes_->count() && !*data; ++i) {
        *type = requestTypes_->stringAtIndex(i);
        if (*type) *data = clipboard->dataForType(type->get());
    }
    requestPending_ = false;
    YSmartPtr<YObject> request = std::move(request_);
    requestTypes_ = nullptr;
    // Here the type output still holds the last type tried, and the pasteboard output is
    // unchanged.
    if (!*data) return kYResultFail;
    *pasteboard = YSmartPtr<YString>(YCastPtr<YString>(request.get()));
    return kYResultOK;
}

void RFBConnectionRichClipboard::reset()
{
    shown_ = false;
    promises_ = false;
    pasteboardName_ = nullptr;
    sequence_ = 0;
    requestPending_ = false;
    request_ = nullptr;
    requestTypes_ = nullptr;
}
