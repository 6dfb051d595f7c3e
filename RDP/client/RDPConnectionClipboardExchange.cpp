/*
 * Pairs a waiting server request with the local contents that answer it, and keeps local requests
 * first in, first out. takeServerRequest raises the pending flag, takeLocal chooses by it between
 * announcing and responding, and responseSent lowers it.
 */
#include "RDP/client/RDPConnectionClipboardExchange.h"


void RDPConnectionClipboardExchange::reset()
{
    ready_ = false;
    dataRequestPending_ = false;
    held_ = nullptr;
    pendingRequests_.clear();
}

RDPConnectionClipboardExchange::SendStep RDPConnectionClipboardExchange::takeLocal(RDPClipboard* clipboard)
{
    YSmartPtr<RDPClipboard> hold(clipboard);
    if (clipboard->isEmpty() && dataRequestPending_) {
        held_ = hold;
        return SendStep::kRespond;
    }
    // Promises leave the pending flag and held_ untouched, so data arriving later can still answer
    // the request.
    if (clipboard->isPromiseOnly() || !dataRequestPending_) {
        if (!clipboard->isPromiseOnly()) held_ = hold;
        return SendStep::kAnnounce;
    }
    held_ = hold;
    return SendStep::kRespond;
}

RDPConnectionClipboardExchange::RequestStep RDPConnectionClipboardExchange::takeServerRequest(
    uint32_t format, YSmartPtr<RDPClipboard>* wanted)
{
    dataRequestPending_ = true;
    if (held_) {
        held_->setPreferredFormat(format);
        return RequestStep::kRespond;
    }
    YSmartPtr<RDPClipboard> promises = YMake<RDPClipboard>();
    // A format that cannot be promised, such as 0x7777, leaves held_ null, so the response carries
    // no data.
    if (promises->setFormatPromise(format) < 0) return RequestStep::kRespond;
    // held_ and *wanted share one object.
    held_ = promises;
    if (wanted) *wanted = promises;
    return RequestStep::kAskUser;
}

void RDPConnectionClipboardExchange::responseSent(const RDPClipboard* sent)
{
    if (sent && sent->isPromiseOnly()) held_ = nullptr;
    dataRequestPending_ = false;
}

void RDPConnectionClipboardExchange::addRequest(RDPClipboard* clipboard)
{
    pendingRequests_.push_back(YSmartPtr<RDPClipboard>(clipboard));
}

YSmartPtr<RDPClipboard> RDPConnectionClipboardExchange::takeRequest()
{
    if (pendingRequests_.empty()) return nullptr;
    YSmartPtr<RDPClipboard> oldest = pendingRequests_.front();
    pendingRequests_.pop_front();
    return oldest;
}
