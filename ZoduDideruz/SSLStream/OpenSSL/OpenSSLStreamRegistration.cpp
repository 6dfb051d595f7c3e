// Registers the OpenSSL back end of the TLS streams and the system trust with the class factory.

#include "ZoduDideruz/SSLStream/OpenSSL/Platform/Linux/YSSLSystemTrustOpenSSL.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLStream.h"

void halvaneRegisterOpenSSLStream()
{
    YOpenSSLHelper::registerClass();
    YOpenSSLStream::registerClass();
    YSSLSystemTrustOpenSSL::registerClass();
}
