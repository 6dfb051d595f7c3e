#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLStream.h"

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLContext.h"
#include "ZoduDideruz/SSLStream/YSSLCertificate.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <arpa/inet.h>

const YClassName YOpenSSLStream::kClassName = "YOpenSSLStream";

namespace {

// Server name indication carries names only, never addresses.
bool isServerName(const char* host)
{
    if (!host || !*host) return false;
    unsigned char address[16];
    return inet_pton(AF_INET, host, address) != 1 && inet_pton(AF_INET6, host, address) != 1;
}

} // namespace

void* YOpenSSLStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSSLStream::cast(name);
}

void YOpenSSLStream::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YSSLStream::kClassName,
                                                           &YOpenSSLStream::make, 1);
}

YObject* YOpenSSLStream::make()
{
    return new YOpenSSLStream;
}

YResult YOpenSSLStream::open(YInputStream* input, YOutputStream* output, SSL_CTX* context,
                             const YString* hostName, uint64_t flags, bool isClient, YOpenSSLHelper* helper)
{
    SSL* ssl = SSL_new(context);
    SSL_CTX_free(context); // the session keeps its own reference
    if (!ssl) return isClient ? kYSSLErrorNegotiation : -1;
    const char* host = hostName ? hostName->UTF8String() : nullptr;
    if (isClient && isServerName(host)) SSL_set_tlsext_host_name(ssl, host);
    YSmartPtr<YOpenSSLBIO> bio = YMake<YOpenSSLBIO>(input, output);
    core_ = YMake<YSSL>(helper, ssl, bio, flags, isClient);
    core_->setHostName(hostName);
    input_ = YMake<YOpenSSLInputStream>(core_, input, output);
    output_ = YMake<YOpenSSLOutputStream>(core_, input, output);
    return 0;
}

YResult YOpenSSLStream::openClient(YInputStream* input, YOutputStream* output, const YString* hostName,
                                   uint64_t flags)
{
    if (!input || !output) return -1;
    YSmartPtr<YOpenSSLHelper> helper = YOpenSSLHelper::create();
    if (!helper) return -1;
    SSL_CTX* context = nullptr;
    if (YResult result = YOpenSSLContext::createClientContext(flags, &context); result != 0) return result;
    return open(input, output, context, hostName, flags, true, helper);
}

YResult YOpenSSLStream::openServer(YInputStream* input, YOutputStream* output, const YData* certificatePEM,
                                   const YData* privateKeyPEM)
{
    if (!input || !output) return -1;
    YSmartPtr<YOpenSSLHelper> helper = YOpenSSLHelper::create();
    if (!helper) return -1;
    SSL_CTX* context = nullptr;
    if (YResult result = YOpenSSLContext::createServerContext(certificatePEM, privateKeyPEM, &context);
        result != 0)
        return result;
    return open(input, output, context, nullptr, 0, false, helper);
}

YResult YOpenSSLStream::handshake()
{
    return core_ ? core_->handshakeStep() : -1;
}

void YOpenSSLStream::handshakeAsync(YRunLoop* runLoop, HandshakeCompletion* completion)
{
    if (!core_) {
        if (completion) YPerformOnRunLoop(completion->bind(-1), runLoop, false);
        return;
    }
    core_->startHandshake(runLoop, completion);
}

YResult YOpenSSLStream::cancelHandshake()
{
    if (!core_) return -1;
    core_->cancelHandshake();
    if (auto* writer = core_->bio()->asyncWriter()) writer->cancelAsyncWrite();
    return 0;
}

YSmartPtr<YInputStream> YOpenSSLStream::inputStream() const
{
    return input_;
}

YSmartPtr<YOutputStream> YOpenSSLStream::outputStream() const
{
    return output_;
}

YSmartPtr<YSSLCertificate> YOpenSSLStream::peerCertificate() const
{
    return core_ ? core_->peerCertificate() : nullptr;
}

YSmartPtr<YArray> YOpenSSLStream::peerCertificateChain() const
{
    return core_ ? core_->peerCertificateChain() : YSmartPtr<YArray>(YMutableArray::array());
}
