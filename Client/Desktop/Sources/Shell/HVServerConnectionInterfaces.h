#pragma once
// The optional interfaces of the session a server connection holds: looked up once when the
// session is bound and forgotten together when it is dropped. They point into the session, so
// they are good only as long as the connection holds it.

class HVRemoteConnection;
class MHVAppleGestures;
class MHVAppleRFBFeatures;
class MHVClipboardOperations;
class MHVDesktopSize;
class MHVRemoteConnectionHVP;
class MHVRemoteConnectionMSRDP;
class MHVRemoteConnectionRDP;
class MHVRemoteConnectionRFB;

class HVServerConnectionInterfaces {
public:
    // Looks the interfaces up on the session; those it does not offer stay null.
    void take(HVRemoteConnection* session);
    void release();
    // A server without the gestures: the gestures interface is no longer used.
    void forgetAppleGestures() { appleGestures_ = nullptr; }

    MHVAppleGestures* appleGestures() const { return appleGestures_; }
    MHVAppleRFBFeatures* appleRFBFeatures() const { return appleRFBFeatures_; }
    MHVRemoteConnectionRFB* rfbConnection() const { return rfbConnection_; }
    MHVRemoteConnectionRDP* rdpConnection() const { return rdpConnection_; }
    MHVRemoteConnectionMSRDP* msrdpConnection() const { return msrdpConnection_; }
    MHVRemoteConnectionHVP* hvpConnection() const { return hvpConnection_; }
    MHVDesktopSize* desktopSize() const { return desktopSize_; }
    MHVClipboardOperations* clipboardOperations() const { return clipboardOperations_; }

private:
    MHVAppleGestures* appleGestures_ = nullptr;
    MHVAppleRFBFeatures* appleRFBFeatures_ = nullptr;
    MHVRemoteConnectionRFB* rfbConnection_ = nullptr;
    MHVRemoteConnectionRDP* rdpConnection_ = nullptr;
    MHVRemoteConnectionMSRDP* msrdpConnection_ = nullptr;
    MHVRemoteConnectionHVP* hvpConnection_ = nullptr;
    MHVDesktopSize* desktopSize_ = nullptr;
    MHVClipboardOperations* clipboardOperations_ = nullptr;
};
