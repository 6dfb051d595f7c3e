#pragma once
// The TLS stream on OpenSSL: the registered implementation of YSSLStream.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLInputStream.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLOutputStream.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"

class YOpenSSLStream : public YSSLStream {
    Y_DECLARE_CLASS_NAME()
public:
    YOpenSSLStream() = default;
    void* cast(YClassName name) const override;

    static void registerClass();

    YResult openClient(YInputStream* input, YOutputStream* output, const YString* hostName,
                       uint64_t flags) override;
    YResult openServer(YInputStream* input, YOutputStream* output, const YData* certificatePEM,
                       const YData* privateKeyPEM) override;
    YResult handshake() override;
    void handshakeAsync(YRunLoop* runLoop, HandshakeCompletion* completion) override;
    YResult cancelHandshake() override;
    YSmartPtr<YInputStream> inputStream() const override;
    YSmartPtr<YOutputStream> outputStream() const override;
    YSmartPtr<YSSLCertificate> peerCertificate() const override;
    YSmartPtr<YArray> peerCertificateChain() const override;

    // The session core (null before an open).
    YSmartPtr<YSSL> core() const { return core_; }

private:
    static YObject* make();
    YResult open(YInputStream* input, YOutputStream* output, SSL_CTX* context, const YString* hostName,
                 uint64_t flags, bool isClient, YOpenSSLHelper* helper);

    YSmartPtr<YOpenSSLInputStream> input_;
    YSmartPtr<YOpenSSLOutputStream> output_;
    YSmartPtr<YSSL> core_;
};
