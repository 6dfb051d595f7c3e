/*
 * Wraps an OpenSSL X509 and hands out its names, key, digest and encoding as library objects. The
 * two factory methods parse PEM or DER and build an object that owns the result, while the
 * constructor can also wrap a certificate that someone else frees. The getters leave the wrapper
 * unchanged and return null when there is no certificate or the value can't be had. Buffers that
 * OpenSSL allocates are released within the function that asked for them, once their content is in
 * a library object.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <climits>

const YClassName YOpenSSLCertificate::kClassName = "YOpenSSLCertificate";

namespace {

const char* const kYOpenSSLCertificateTag = "YOpenSSLCertificate";

YSmartPtr<YString> printedName(X509_NAME* name)
{
    if (!name) return nullptr;
    BIO* memory = BIO_new(BIO_s_mem());
    if (!memory) return nullptr;
    YSmartPtr<YString> text;
    if (X509_NAME_print_ex(memory, name, 0, XN_FLAG_ONELINE) >= 0) {
        char* bytes = nullptr;
        long length = BIO_get_mem_data(memory, &bytes);
        // bytes points into the BIO's own buffer, so the string is made before BIO_free.
        text = YString::stringWithBytes(bytes, length > 0 ? static_cast<uint64_t>(length) : 0,
                                        kYStringEncodingUTF8);
    }
    BIO_free(memory);
    return text;
}

YSmartPtr<YString> utf8Of(const ASN1_STRING* value)
{
    if (!value) return nullptr;
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) return nullptr;
    YSmartPtr<YString> text =
        YString::stringWithBytes(utf8, static_cast<uint64_t>(length), kYStringEncodingUTF8);
    OPENSSL_free(utf8);
    return text;
}

YSmartPtr<YString> commonNameOf(X509_NAME* name)
{
    if (!name) return nullptr;
    // -1 starts the search before the first entry, so of several common names the first is used.
    int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (index < 0) return nullptr;
    X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
    return utf8Of(entry ? X509_NAME_ENTRY_get_data(entry) : nullptr);
}

} // namespace

YOpenSSLCertificate::YOpenSSLCertificate(X509* certificate, bool owns)
    : certificate_(certificate), owns_(owns)
{
}

YOpenSSLCertificate::~YOpenSSLCertificate()
{
    // A certificate wrapped with owns false must be kept alive by its holder for as long as this
    // object is used.
    if (owns_ && certificate_) X509_free(certificate_);
}

void* YOpenSSLCertificate::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSSLCertificate::cast(name);
}

YSmartPtr<YOpenSSLCertificate> YOpenSSLCertificate::certificateWithPEM(const YData* pem)
{
    // BIO_new_mem_buf takes an int and treats a negative length as a request to use strlen, so
    // larger data is turned away before the cast.
    if (!pem || pem->length() == 0 || pem->length() > INT_MAX) return nullptr;
    BIO* memory = BIO_new_mem_buf(pem->bytes(), static_cast<int>(pem->length()));
    X509* certificate = memory ? PEM_read_bio_X509(memory, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(memory);
    // Parse errors left in the thread's queue could make a later SSL_get_error misreport an
    // unrelated TLS call.
    ERR_clear_error();
    if (!certificate) return nullptr;
    return YMake<YOpenSSLCertificate>(certificate, true);
}

YSmartPtr<YOpenSSLCertificate> YOpenSSLCertificate::certificateWithDER(const YData* der)
{
    if (!der || der->length() == 0 || der->length() > LONG_MAX) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(der->bytes());
    const unsigned char* cursor = bytes;
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der->length()));
    ERR_clear_error();
    if (!certificate) return nullptr;
    // d2i_X509 moves cursor past what it parsed. If 900 bytes hold a certificate of 897, cursor
    // stops 3 short of the end and the data is rejected.
    if (cursor != bytes + der->length()) {
        X509_free(certificate);
        return nullptr;
    }
    return YMake<YOpenSSLCertificate>(certificate, true);
}

YSmartPtr<YData> YOpenSSLCertificate::publicKey() const
{
    EVP_PKEY* key = certificate_ ? X509_get_pubkey(certificate_) : nullptr;
    if (!key) {
        YLog(kYOpenSSLCertificateTag, this, kYLogLevelDebug, "X509_get_pubkey() failed\n");
        return nullptr;
    }
    unsigned char* der = nullptr;
    // Encodes the bare key without the algorithm identifier: for RSA, just the modulus and
    // exponent. With der null, OpenSSL allocates the buffer, which is freed below.
    int length = i2d_PublicKey(key, &der);
    EVP_PKEY_free(key);
    if (length <= 0) {
        YLog(kYOpenSSLCertificateTag, this, kYLogLevelDebug, "crypto_cert_get_public_key: i2d_PublicKey() failed\n");
        ERR_clear_error();
        return nullptr;
    }
    YSmartPtr<YData> data = YData::dataWithBytes(der, static_cast<uint64_t>(length));
    OPENSSL_free(der);
    return data;
}

YSmartPtr<YString> YOpenSSLCertificate::subjectName() const
{
    return certificate_ ? printedName(X509_get_subject_name(certificate_)) : nullptr;
}

YSmartPtr<YString> YOpenSSLCertificate::subjectCommonName() const
{
    return certificate_ ? commonNameOf(X509_get_subject_name(certificate_)) : nullptr;
}

YSmartPtr<YString> YOpenSSLCertificate::issuerName() const
{
    return certificate_ ? printedName(X509_get_issuer_name(certificate_)) : nullptr;
}

YSmartPtr<YString> YOpenSSLCertificate::issuerCommonName() const
{
    return certificate_ ? commonNameOf(X509_get_issuer_name(certificate_)) : nullptr;
}

YSmartPtr<YArray> YOpenSSLCertificate::subjectAltNames() const
{
    if (!certificate_) return nullptr;
    auto* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate_, NID_subject_alt_name, nullptr, nullptr));
    if (!names) return nullptr;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        // An extension with two DNS names and an IP address gives a list of two.
        if (name->type != GEN_DNS) continue;
        if (YSmartPtr<YString> text = utf8Of(name->d.dNSName)) list->addObject(text);
    }
    GENERAL_NAMES_free(names);
    // Callers get null and never an empty list, whether the extension is absent or has no DNS
    // name.
    if (list->count() == 0) return nullptr;
    return list;
}

YSmartPtr<YData> YOpenSSLCertificate::sha1Digest() const
{
    if (!certificate_) return nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest covers the whole certificate in DER form; SHA-1 fills 20 bytes of the buffer, and
    // length carries that count.
    if (X509_digest(certificate_, EVP_sha1(), digest, &length) != 1) return nullptr;
    return YData::dataWithBytes(digest, length);
}

YSmartPtr<YData> YOpenSSLCertificate::derData() const
{
    if (!certificate_) return nullptr;
    BIO* memory = BIO_new(BIO_s_mem());
    if (!memory) return nullptr;
    YSmartPtr<YData> data;
    if (i2d_X509_bio(memory, certificate_) == 1) {
        char* bytes = nullptr;
        long length = BIO_get_mem_data(memory, &bytes);
        if (length > 0) data = YData::dataWithBytes(bytes, static_cast<uint64_t>(length));
    }
    BIO_free(memory);
    return data;
}
