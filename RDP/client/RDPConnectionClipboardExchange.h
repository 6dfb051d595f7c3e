#pragma once
// The clipboard exchange of an RDP session: whether the server's clipboard monitor is ready,
// whether a server data request waits for its answer, the local contents last announced with
// data (kept for the server's next request, which it sends at every paste and may prefetch), and
// the local requests waiting, in order, for the server's data. It decides what each step answers;
// the session builds and pushes the channel's events and fires the user interface's lists. The
// session's mutex guards this.

#include "RDP/client/RDPClipboard.h"

#include <cstdint>
#include <deque>


class RDPConnectionClipboardExchange {
public:
    // What the session sends for a local clipboard: a format list, or the data response.
    enum class SendStep { kAnnounce, kRespond };
    // What the session does for a server data request: answers now (with the held contents, or
    // with nothing when no local contents can give that format), or asks the user interface.
    enum class RequestStep { kRespond, kAskUser };

    // A new attempt: nothing ready, held or waiting.
    void reset();
    void markReady() { ready_ = true; }
    bool isReady() const { return ready_; }
    bool isDataRequestPending() const { return dataRequestPending_; }

    // Local contents for the server: empty contents or data answer a waiting request, promises
    // (and data nobody asked for) are announced; contents with data are held.
    SendStep takeLocal(RDPClipboard* clipboard);
    // The server asks for a format: the held contents switch to it, or new promises for it are
    // held and given in *wanted for the user interface to fill.
    RequestStep takeServerRequest(uint32_t format, YSmartPtr<RDPClipboard>* wanted);
    // What the response carries: the held contents, or null.
    YSmartPtr<RDPClipboard> held() const { return held_; }
    // The response for those contents went: the request is answered, and contents that only
    // promised are not asked twice.
    void responseSent(const RDPClipboard* sent);

    // A local request sent to the server; its data fills the oldest one.
    void addRequest(RDPClipboard* clipboard);
    // The oldest waiting request, taken; null when none waits.
    YSmartPtr<RDPClipboard> takeRequest();

private:
    bool ready_ = false;
    bool dataRequestPending_ = false;
    YSmartPtr<RDPClipboard> held_;
    std::deque<YSmartPtr<RDPClipboard>> pendingRequests_;
};
