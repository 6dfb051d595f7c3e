#pragma once
// What the certificate window tells the connection dialog: accepted, or refused by any other
// way of closing it.

class HVRDPCertificateWindowController;

class HVRDPCertificateWindowDelegate {
public:
    virtual ~HVRDPCertificateWindowDelegate() = default;
    virtual void certificateAccepted(HVRDPCertificateWindowController* controller) = 0;
    virtual void certificateNotAccepted(HVRDPCertificateWindowController* controller) = 0;
};
