#pragma once
// What a VNC server said of itself: its protocol version (and so whether a refusal carries a
// reason and which security exchange it speaks), and, from an Apple server's extended
// ServerInit, whether the session only observes and which client commands it takes.

#include <cstdint>

class RFBClientServerInfo {
public:
    ~RFBClientServerInfo();

    void setVersion(int32_t major, int32_t minor);
    // The version is one the reader speaks: whether refusals carry reasons follows from it.
    void acceptVersion();
    int32_t majorVersion() const { return major_; }
    int32_t minorVersion() const { return minor_; }
    // 3.3 up to but not including 3.7: one security type chosen by the server.
    bool isOldProtocol() const { return major_ == 3 && minor_ < 7; }
    // 3.7 and later: the server offers a list of types.
    bool offersSecurityTypes() const { return major_ > 3 || (major_ == 3 && minor_ >= 7); }
    // 3.8 and later but not Apple's 3.889: a failed SecurityResult carries its reason.
    bool sendsReasonStrings() const { return reasonStrings_; }
    bool isApple() const { return major_ == 3 && minor_ == 889; }

    // The flags and the 16-byte bit set of commands of the extended ServerInit.
    void setSessionCapabilities(uint32_t flags, const uint8_t* commands);
    bool isObserveOnly() const { return observeOnly_; }
    bool isCommandSupported(int32_t command) const;

private:
    int32_t major_ = 0;
    int32_t minor_ = 0;
    bool reasonStrings_ = false;
    bool observeOnly_ = false;
    uint8_t supportedCommands_[16] = {};
};
