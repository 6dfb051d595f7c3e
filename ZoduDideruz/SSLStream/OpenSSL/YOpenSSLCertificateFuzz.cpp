// Certificates from outside bytes (a peer's DER, a PEM file) read through every getter: no input
// may crash or overread, whatever the engine makes of it.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

namespace {

void readAll(const YOpenSSLCertificate* certificate)
{
    if (!certificate) return;
    (void)certificate->publicKey();
    (void)certificate->subjectName();
    (void)certificate->issuerName();
    (void)certificate->issuerCommonName();
    (void)certificate->fingerprint();
    (void)certificate->derData();
    YSmartPtr<YString> host = YString::stringWithUTF8String("www.example.com");
    (void)YSSL::checkHostName(certificate, host);
    if (YSmartPtr<YString> name = certificate->subjectCommonName()) (void)YSSL::matchHostName(name, host);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length)
{
    YSmartPtr<YData> data = YData::dataWithBytes(bytes, length);
    readAll(YOpenSSLCertificate::certificateWithDER(data));
    readAll(YOpenSSLCertificate::certificateWithPEM(data));
    return 0;
}
