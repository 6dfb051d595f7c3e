#pragma once
// The VNC session's picture and the updates that paint it: the picture of the remote screen, the
// framebuffer update requests and the scale an Apple server draws at, with the rules that need
// more than one of them: when the loop's full update, its next request or a request ahead of the
// update being read may go out, when Apple's continuous updates may be turned on, and what a new
// connection keeps. A server that scales or moves to another display is not asked for updates
// until its display information; with continuous updates on it sends them by itself. The
// session's mutex guards this.

#include "Engine/RFB/Session/RFBConnectionPicture.h"
#include "Engine/RFB/Session/RFBConnectionServerScale.h"
#include "Engine/RFB/Session/RFBConnectionUpdateRequests.h"

class RFBConnectionUpdates {
public:
    RFBConnectionPicture& picture() { return picture_; }
    const RFBConnectionPicture& picture() const { return picture_; }
    RFBConnectionUpdateRequests& requests() { return requests_; }
    const RFBConnectionUpdateRequests& requests() const { return requests_; }
    RFBConnectionServerScale& scale() { return scale_; }
    const RFBConnectionServerScale& scale() const { return scale_; }

    // A new connection: no first frame, nothing unanswered, awaited or needed, continuous updates
    // off and no server scale under way. The first connect keeps a scale asked for before it; a
    // reconnect forgets what was scheduled and, with `scaleAgain`, sends the wanted scale again.
    void resetForConnect(bool reconnecting, bool scaleAgain);

    // The full update goes out once no request is unanswered and the server is not scaling.
    bool isFullUpdateDue() const;
    // A new request may go out: none unanswered, no continuous updates and no server scale.
    bool mayRequest() const;
    // A request may go ahead of the update being read: after the first frame, and with nothing
    // waiting for no request to be unanswered (a full update, a server scale asked or under way).
    bool mayRequestAhead() const;
    // Continuous updates may be turned on: they are off, the first frame is there, and the server
    // is not scaling.
    bool mayTurnContinuousOn() const;
    // The wait for server data ended without data: the awaited reply older than `age` is given up,
    // unless continuous updates after the first frame bring the updates by themselves.
    void noDataAfter(double now, double age);

private:
    RFBConnectionPicture picture_;
    RFBConnectionUpdateRequests requests_;
    RFBConnectionServerScale scale_;
};
