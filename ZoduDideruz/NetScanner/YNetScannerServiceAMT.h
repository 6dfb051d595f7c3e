#pragma once
// The Intel AMT service: its probe sends the HTTP/1.1 GET of "http://<host>:<port>/wsman" and
// reads the reply one byte per poll. A 401 whose "Server" field names Intel confirms it; the
// text after the field's last blank is the AMT version. Any other complete reply leaves the
// probe reading until the silence time-out (or the peer's close) ends it, not valid; bytes
// that follow a complete reply are read and dropped and do not count as activity, so a
// talkative peer cannot hold the probe open.

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/NetScanner/YNetScannerService.h"

class YNetScannerServiceAMT : public YNetScannerService {
    Y_DECLARE_CLASS_NAME()
public:
    YNetScannerServiceAMT(int64_t port, bool valid);
    void* cast(YClassName name) const override;

    bool poll(double timeout) override;

    // The version text of a confirmed service, else null.
    YSmartPtr<YString> amtVersion() const { return version_; }
    // The reply as parsed so far (null before the request went out).
    YSmartPtr<YHTTPMessage> response() const { return response_; }

    // The request for the peer endpoint: "http://%s:%d/wsman" (an IPv6 host in brackets); null
    // when no request can be made.
    static YSmartPtr<YData> requestBytes(const YSocketEndpoint* peer);
    // Whether a complete reply is AMT's 401, and its version text (null when the "Server" value
    // has no blank).
    static bool isAMTReply(const YHTTPMessage* reply, YSmartPtr<YString>* outVersion);

private:
    bool prepareRequest();
    bool sendRequest(double now, double timeout);
    bool readReply(double now, double timeout);

    YSmartPtr<YMutableData> pending_;
    YSmartPtr<YHTTPMessage> response_;
    YSmartPtr<YString> version_;
};
