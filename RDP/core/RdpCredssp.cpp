/*
 * Authenticates the client to the server with CredSSP over a TLS transport, using NTLM through the
 * SSPI function table. The exchange has a fixed order: NTLM tokens go back and forth, the last one
 * carries the server's public key sealed, the server answers with its own echo of that key, and
 * only when the echo matches do the encrypted credentials go out. Messages are DER-encoded
 * TSRequests. The negoToken, authInfo and pubKeyAuth buffers of the shared rdpCredssp serve both
 * directions, so they are emptied after a send and before a message is read.
 */
#include "RDP/core/RdpCredssp.h"
#include "RDP/core/RdpLogonRefusal.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/encoding/HexDump.h"
#include "RDP/portability/WinConversion.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>
#include <string>

const YClassName rdpCredssp::kClassName = "rdpCredssp";

namespace {

constexpr const char* kRdpCredsspTag = "nla";
constexpr uint32_t kReceiveSize = 4096;
constexpr ULONG kContextRequirements = ISC_REQ_MUTUAL_AUTH | 0x10 | 0x20; // confidentiality, session key
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;

using Bytes = std::vector<uint8_t>;

// Declared separately to carry the format attribute, which lets the compiler check the arguments
// against the format.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...)
{
    // Longer messages are cut to 255 characters.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    YLog(kRdpCredsspTag, nullptr, kYLogLevelDebug, "%s", line);
}

// DER: tag, definite length, content.
Bytes tlv(uint8_t tag, const Bytes& content)
{
    Bytes out{tag};
    const size_t n = content.size();
    // DER wants the shortest form of the length: 100 bytes give 64, 200 give 81 C8 and 300 give 82
    // 01 2C. Three length bytes are the most written here and the most that Reader accepts.
    if (n < 0x80) {
        out.push_back(uint8_t(n));
    } else if (n < 0x100) {
        out.insert(out.end(), {0x81, uint8_t(n)});
    } else if (n < 0x10000) {
        out.insert(out.end(), {0x82, uint8_t(n >> 8), uint8_t(n)});
    } else {
        out.insert(out.end(), {0x83, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes context(uint8_t number, const Bytes& content)
{
    // 0xA0 marks a constructed, context-specific tag, so field 1 becomes A1. The number must stay
    // below 31, as higher ones need a longer tag form.
    return tlv(uint8_t(0xA0 | number), content);
}

Bytes integer(uint32_t value)
{
    Bytes content;
    // Leading zero bytes are skipped, but the last byte is kept whatever its value, so 0 still
    // encodes as 02 01 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!content.empty() || (value >> shift) & 0xFF || shift == 0)
            content.push_back(uint8_t(value >> shift));
    // DER integers are signed, so a set top bit needs a zero byte before it: 0xC000006D becomes 02
    // 05 00 C0 00 00 6D.
    if (content[0] & 0x80) content.insert(content.begin(), 0);
    return tlv(kInteger, content);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes utf16(const WCHAR* text, ULONG characters)
{
    // Writes the low byte first, so the letter A gives 41 00. The count is in 16-bit units, not
    // bytes, and no terminator is added.
    Bytes out;
    for (ULONG i = 0; i < characters; ++i) {
        out.push_back(uint8_t(text[i]));
        out.push_back(uint8_t(text[i] >> 8));
    }
    return out;
}

// A bounds-checked DER reader over one buffer.
struct Reader {
    // Start of the unread bytes. It moves only when an element has been read whole, so a failed
    // read leaves it where it was.
    const uint8_t* at;
    const uint8_t* end;

    bool peek(uint8_t tag) const { return at < end && *at == tag; }
    // The content of the next element, which must carry the tag; false when it is malformed or
    // longer than the bytes left.
    bool element(uint8_t tag, Reader* content)
    {
        if (end - at < 2 || *at != tag) return false;
        const uint8_t first = at[1];
        const uint8_t* p = at + 2;
        uint64_t length = first;
        // In the long form the low seven bits count the length bytes: 82 01 2C has two and means
        // 300. A count of zero, the indefinite form, is not allowed in DER and is refused, as are
        // more than three bytes.
        if (first & 0x80) {
            const int count = first & 0x7F;
            if (count == 0 || count > 3 || end - p < count) return false;
            length = 0;
            for (int i = 0; i < count; ++i)
                length = (length << 8) | *p++;
        }
        // Compares the length with the bytes left instead of adding it to the pointer, which could
        // run past the buffer.
        if (uint64_t(end - p) < length) return false;
        *content = {p, p + length};
        // Steps over the whole element, so the next call on this reader sees its sibling while
        // content covers the inside.
        at = p + length;
        return true;
    }
    bool integer(uint32_t* value)
    {
        Reader content{};
        if (!element(kInteger, &content)) return false;
        const uint64_t n = uint64_t(content.end - content.at);
        // Five bytes are taken only when the first is the zero that keeps the number positive.
        // Four bytes with the top bit set are read as unsigned, so C0 00 00 6D and 00 C0 00 00 6D
        // give the same value.
        if (n == 0 || n > 5 || (n == 5 && content.at[0] != 0)) return false;
        uint32_t v = 0;
        for (const uint8_t* p = content.at; p < content.end; ++p)
            v = (v << 8) | *p;
        *value = v;
        return true;
    }
    bool octets(Bytes* out)
    {
        Reader content{};
        if (!element(kOctetString, &content)) return false;
        // Copies the bytes, so the result does not depend on the stream buffer the reader points
        // into.
        out->assign(content.at, content.end);
        return true;
    }
};

bool contextOctets(Reader* r, uint8_t number, Bytes* out)
{
    Reader field{};
    return r->element(uint8_t(0xA0 | number), &field) && field.octets(out);
}

bool readNegoToken(Reader* r, Bytes* out)
{
    // The token sits inside field 1, a list, a list item and that item's field 0. Only the first
    // item is read; others are passed over, because the outer reader has already moved behind the
    // whole field.
    Reader field{}, list{}, item{};
    return r->element(0xA1, &field) && field.element(kSequence, &list) && list.element(kSequence, &item) &&
           contextOctets(&item, 0, out);
}

int32_t sendRequest(rdpCredssp* c)
{
    // The encoder includes whichever buffers are filled, so callers choose the message by what
    // they fill before calling.
    const Bytes der = credssp_encode_ts_request(c);
    wStream* s = transport_get_send_stream(c->transport, der.size());
    if (!s) return -1;
    ws_put_bytes(s, der.data(), der.size());
    const int64_t sent = rdp_transport_send(c->transport, s);
    // Cleared whether or not the send worked, so that no token or sealed data goes out a second
    // time with a later message.
    c->negoToken.clear();
    c->pubKeyAuth.clear();
    c->authInfo.clear();
    return sent < 0 ? -1 : 0;
}

rdpInstance* instanceOf(const rdpCredssp* c)
{
    return c->settings ? c->settings->owner : nullptr;
}

// Receives a TSRequest and reports a server error code; 0, or -1.
int32_t receive(rdpCredssp* c)
{
    if (credssp_recv(c) < 0) return -1;
    if (c->errorCode != 0) {
        log("SPNEGO failed with NTSTATUS: %08X", c->errorCode);
        rdp_instance_set_last_error(instanceOf(c), c->errorCode);
        // A code without a text of its own leaves the last error text untouched.
        if (const char* text = rdp_logon_refusal_text(c->errorCode))
            rdp_instance_set_last_error_text(instanceOf(c), YString::stringWithUTF8String(text).get());
        return -1;
    }
    return 0;
}

void replaceSetting(char** field, const YSmartPtr<YString>& value)
{
    // The setting owns a malloc'd copy, in keeping with the free above it. A null value, or one
    // without UTF-8 text, leaves the setting null.
    std::free(*field);
    *field = value && value->UTF8String() ? strdup(value->UTF8String()) : nullptr;
}

YSmartPtr<YString> stringOf(const char* text)
{
    return text ? YString::stringWithUTF8String(text) : nullptr;
}

bool filled(const char* text)
{
    return text && *text;
}

bool prepare(rdpCredssp* c)
{
    rdpClientSettings* settings = c->settings;
    const bool restricted = settings->restrictedAdminRequest;
    // A restricted admin request needs the password hash; otherwise both a user name and a
    // password must be non-empty.
    const bool complete = restricted ? filled(settings->passwordDigest)
                                     : filled(settings->username) && filled(settings->password);
    if (!complete) {
        log(restricted ? "password hash is required" : "username or password is required");
        rdpInstance* instance = instanceOf(c);
        // Without an instance or its ops there is nobody to ask, and the attempt goes on with the
        // settings as they are.
        if (instance && instance->ops) {
            YSmartPtr<YString> user = stringOf(settings->username);
            YSmartPtr<YString> password = stringOf(settings->password);
            YSmartPtr<YString> domain = stringOf(settings->domain);
            // The strings go in with the present values and may come back changed. A refusal ends
            // the authentication before anything is sent.
            if (!instance->ops->askCredentials(&user, &password, &domain)) return false;
            replaceSetting(&settings->username, user);
            replaceSetting(&settings->password, password);
            replaceSetting(&settings->domain, domain);
        }
    }
    if (sspi_SetAuthIdentity(&c->identity, settings->username ? settings->username : "", settings->domain,
                             settings->password ? settings->password : "") < 0)
        return false;
    // A hash of 16 bytes is 32 hex digits. A digest of another length is not used, and the
    // identity keeps the password set above.
    if (restricted && settings->passwordDigest && std::strlen(settings->passwordDigest) == 32) {
        WCHAR* hash = nullptr;
        if (ConvertToUnicode(CP_UTF8, 0, settings->passwordDigest, 32, &hash, 0) != 32) return false;
        if (c->identity.Password) {
            // Wipes the old password while PasswordLength is still its true count; below, the
            // length becomes a marker.
            std::memset(c->identity.Password, 0, c->identity.PasswordLength * sizeof(WCHAR));
            std::free(c->identity.Password);
        }
        c->identity.Password = hash;
        // From here the length tells that Password holds hash digits, so code that needs a
        // character count must test for this marker first.
        c->identity.PasswordLength = SSPI_PASSWORD_IS_NT_HASH;
    }
    rdpTls* tls = c->transport ? c->transport->tls.get() : nullptr;
    if (!tls) {
        log("Unknown NLA transport layer\n");
        return false;
    }
    // The key comes from the TLS layer, so the handshake must be finished before authentication
    // starts.
    if (!tls->publicKey || tls->publicKey->length() == 0) return false;
    const auto* key = static_cast<const uint8_t*>(tls->publicKey->bytes());
    // Kept as a copy, because the same bytes are sealed for the server now and compared with its
    // echo later.
    c->publicKey.assign(key, key + tls->publicKey->length());
    const std::string spn = std::string("TERMSRV/") + (settings->serverHost ? settings->serverHost : "");
    c->servicePrincipalName = strdup(spn.c_str());
    return true;
}

void sealPublicKey(rdpCredssp* c)
{
    // The trailer size is known only after the context sizes have been queried, so runTokenLoop
    // does that first.
    const ULONG trailer = c->contextSizes.cbSecurityTrailer;
    // One block holds the signature space and then the key, and is encrypted in place: with a
    // trailer of 16 and a key of 270 bytes, 286 bytes are sent.
    c->pubKeyAuth.assign(trailer, 0);
    c->pubKeyAuth.insert(c->pubKeyAuth.end(), c->publicKey.begin(), c->publicKey.end());
    SecBuffer buffers[2] = {{trailer, SECBUFFER_TOKEN, c->pubKeyAuth.data()},
                            {ULONG(c->publicKey.size()), SECBUFFER_DATA, c->pubKeyAuth.data() + trailer}};
    SecBufferDesc message{0, 2, buffers};
    // The send counter is shared with the credentials, which are sealed later under the next
    // number. Both sides count, so the order of the seals matters.
    const SECURITY_STATUS status = c->table->EncryptMessage(&c->context, 0, &message, c->sendSeqNum++);
    if (status != SEC_E_OK) log("EncryptMessage status: 0x%08X\n", unsigned(status));
}

// The NTLM legs: 0 when the last token (with the sealed key) went out, -1 otherwise.
int32_t runTokenLoop(rdpCredssp* c, ULONG maxToken)
{
    // The server's last token; empty in the first round, when the client speaks first.
    Bytes input;
    bool first = true;
    for (;;) {
        Bytes output(maxToken);
        SecBuffer outBuffer{maxToken, SECBUFFER_TOKEN, output.data()};
        SecBufferDesc outDesc{0, 1, &outBuffer};
        SecBuffer inBuffer{ULONG(input.size()), SECBUFFER_TOKEN, input.data()};
        SecBufferDesc inDesc{0, 1, &inBuffer};
        ULONG attributes = 0;
        TimeStamp expiry{};
        // The first call makes the context from the credentials alone. Later calls pass that
        // context back together with the server's token. With NTLM this usually takes two rounds:
        // the negotiate message goes out and the challenge comes in, then the authenticate message
        // goes out and the loop ends.
        SECURITY_STATUS status = c->table->InitializeSecurityContext(
            &c->credentials, first ? nullptr : &c->context, c->servicePrincipalName, kContextRequirements, 0,
            SECURITY_NATIVE_DREP, first ? nullptr : &inDesc, 0, &c->context, &outDesc, &attributes, &expiry);
        first = false;
        input.clear();
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED && status != SEC_I_COMPLETE_NEEDED &&
            status != SEC_I_COMPLETE_AND_CONTINUE)
            return -1;
        // Here the client's context is complete, so it can seal the key. That happens before the
        // send below, so the last token and pubKeyAuth travel in one request.
        if (status != SEC_I_CONTINUE_NEEDED) {
            if (c->table->CompleteAuthToken) c->table->CompleteAuthToken(&c->context, &outDesc);
            if (c->table->QueryContextAttributes(&c->context, SECPKG_ATTR_SIZES, &c->contextSizes) !=
                SEC_E_OK) {
                log("QueryContextAttributes SECPKG_ATTR_SIZES failure\n");
                return -1;
            }
            sealPublicKey(c);
            // The completion these two statuses ask for is done, so they are turned into the plain
            // ones that the end of the loop tests.
            if (status == SEC_I_COMPLETE_NEEDED) status = SEC_E_OK;
            if (status == SEC_I_COMPLETE_AND_CONTINUE) status = SEC_I_CONTINUE_NEEDED;
        }
        if (outBuffer.cbBuffer > 0) {
            // cbBuffer now holds the length written, not the room offered, so only that part of
            // output is sent.
            c->negoToken.assign(output.begin(), output.begin() + outBuffer.cbBuffer);
            if (sendRequest(c) < 0) return -1;
        }
        if (status != SEC_I_CONTINUE_NEEDED) return 0;
        if (receive(c) < 0) return -1;
        // The input is empty at this point, so the swap also leaves negoToken empty and the
        // server's token cannot be sent back to it.
        input.swap(c->negoToken);
    }
}

} // namespace

rdpCredssp::~rdpCredssp()
{
    // The table is set once prepare has succeeded; an object that never got that far has no SSPI
    // handles to give back.
    if (table) {
        if (table->DeleteSecurityContext) table->DeleteSecurityContext(&context);
        if (haveCredentials && table->FreeCredentialsHandle) table->FreeCredentialsHandle(&credentials);
    }
    std::free(servicePrincipalName);
    sspi_FreeAuthIdentity(&identity);
    std::fill(tsCredentials.begin(), tsCredentials.end(), 0);
}

void* rdpCredssp::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<rdpCredssp> credssp_create(rdpTransport* transport, rdpClientSettings* settings)
{
    YSmartPtr<rdpCredssp> c = YMake<rdpCredssp>();
    c->transport = transport;
    c->settings = settings;
    // All ones is the SSPI convention for a handle that does not refer to a context yet.
    c->context.dwLower = c->context.dwUpper = ~ULONG_PTR(0);
    return c;
}

std::vector<uint8_t> credssp_encode_ts_request(const rdpCredssp* c)
{
    // With version 2 and nothing else filled the whole message is 30 05 A0 03 02 01 02.
    Bytes body = context(0, integer(c->version));
    // An error is told alone, without tokens, and only from version 3 on.
    if (c->version > 2 && c->errorCode != 0)
        return tlv(kSequence, concat({body, context(4, integer(c->errorCode))}));
    // The fields must be added in rising order of their numbers, as credssp_read_ts_request looks
    // for them in that order.
    if (!c->negoToken.empty())
        body = concat(
            {body, context(1, tlv(kSequence, tlv(kSequence, context(0, tlv(kOctetString, c->negoToken)))))});
    if (!c->authInfo.empty()) body = concat({body, context(2, tlv(kOctetString, c->authInfo))});
    if (!c->pubKeyAuth.empty()) body = concat({body, context(3, tlv(kOctetString, c->pubKeyAuth))});
    return tlv(kSequence, body);
}

int32_t credssp_read_ts_request(rdpCredssp* c, const uint8_t* bytes, uint64_t length)
{
    Reader whole{bytes, bytes + length}, request{}, field{};
    uint32_t version = 0;
    if (!whole.element(kSequence, &request) || !request.element(0xA0, &field) || !field.integer(&version))
        return -1;
    // The version can only go down: with 6 here and 2 from the server the exchange goes on at 2,
    // and a later 6 does not raise it.
    if (version < c->version) c->version = version;
    c->negoToken.clear();
    c->authInfo.clear();
    c->pubKeyAuth.clear();
    // The fields are optional. One that is absent leaves its buffer empty, while one that is
    // present but malformed fails the whole message.
    if (request.peek(0xA1) && !readNegoToken(&request, &c->negoToken)) return -1;
    if (request.peek(0xA2) && !contextOctets(&request, 2, &c->authInfo)) return -1;
    if (request.peek(0xA3) && !contextOctets(&request, 3, &c->pubKeyAuth)) return -1;
    // Tests the version after it was lowered above. Whatever follows the last field known here is
    // ignored.
    if (c->version > 2 && request.peek(0xA4)) {
        if (!request.element(0xA4, &field) || !field.integer(&c->errorCode)) return -1;
    }
    return 0;
}

int32_t credssp_recv(rdpCredssp* c)
{
    wStream* s = transport_get_blocking_read_stream(c->transport, kReceiveSize);
    const int64_t got = s ? rdp_transport_receive_pdu(c->transport, s) : -1;
    uint32_t headerSize = 0;
    const uint32_t length = got > 0 ? rdp_transport_pdu_length(s->data, uint64_t(got), &headerSize) : 0;
    // The bytes received must be exactly one message: a short read, trailing bytes or an
    // unreadable header all count as failure.
    if (got <= 0 || length == 0 || uint64_t(got) != length) {
        log("credssp_recv() error: %d\n", int(got));
        return -1;
    }
    return credssp_read_ts_request(c, s->data, length);
}

SECURITY_STATUS credssp_check_public_key_echo(rdpCredssp* c)
{
    const ULONG trailer = c->contextSizes.cbSecurityTrailer;
    // This check comes first because the arithmetic below relies on it: the size less the trailer
    // cannot wrap round, and the comparison covers exactly the bytes publicKey has.
    if (c->pubKeyAuth.size() != c->publicKey.size() + trailer) {
        log("unexpected pubKeyAuth buffer size:%d\n", int(c->pubKeyAuth.size()));
        return SEC_E_INVALID_TOKEN;
    }
    // Decryption works in place, so it is done on a copy and pubKeyAuth keeps what was received.
    Bytes copy = c->pubKeyAuth;
    SecBuffer buffers[2] = {{trailer, SECBUFFER_TOKEN, copy.data()},
                            {ULONG(copy.size() - trailer), SECBUFFER_DATA, copy.data() + trailer}};
    SecBufferDesc message{0, 2, buffers};
    ULONG quality = 0;
    const SECURITY_STATUS status = c->table->DecryptMessage(&c->context, &message, c->recvSeqNum++, &quality);
    if (status != SEC_E_OK) {
        log("DecryptMessage failure: 0x%08X\n", unsigned(status));
        return status;
    }
    // Undoing the plus one may borrow across bytes: an echo that begins 31 82 becomes 30 82 and
    // stops at once, while 00 01 becomes FF 00, since a byte that was zero passes the borrow on.
    uint8_t* key = copy.data() + trailer;
    const size_t n = copy.size() - trailer;
    // The server echoes the key plus one, read as a little-endian number.
    for (size_t i = 0; i < n; ++i)
        if (key[i]-- != 0) break;
    // A difference means that the peer in the NTLM exchange did not confirm the key of this TLS
    // connection, so the caller stops before sending credentials.
    if (std::memcmp(key, c->publicKey.data(), n) != 0) {
        log("Could not verify server's public key echo\n");
        log("Expected (length = %d):\n", int(n));
        wpl_HexDump(c->publicKey.data(), n);
        log("Actual (length = %d):\n", int(n));
        wpl_HexDump(key, n);
        return SEC_E_MESSAGE_ALTERED;
    }
    return SEC_E_OK;
}

SECURITY_STATUS credssp_encrypt_ts_credentials(rdpCredssp* c)
{
    const SEC_WINNT_AUTH_IDENTITY& id = c->identity;
    const bool restricted = c->settings && c->settings->restrictedAdminRequest;
    // A hash identity's length is the marker, not a count: its 32 digits are never sent.
    const ULONG passwordLength = id.PasswordLength == SSPI_PASSWORD_IS_NT_HASH ? 32 : id.PasswordLength;
    // For a restricted admin request the domain, user and password fields are still present, but
    // empty.
    const Bytes domain = restricted ? Bytes() : utf16(id.Domain, id.DomainLength);
    const Bytes user = restricted ? Bytes() : utf16(id.User, id.UserLength);
    const Bytes password = restricted ? Bytes() : utf16(id.Password, passwordLength);
    const Bytes passwordCreds =
        tlv(kSequence, concat({context(0, tlv(kOctetString, domain)), context(1, tlv(kOctetString, user)),
                               context(2, tlv(kOctetString, password))}));
    // The old credentials are overwritten first, as the assignment may release their memory.
    std::fill(c->tsCredentials.begin(), c->tsCredentials.end(), 0);
    // Type 1 means password credentials. They are encoded on their own and then wrapped as an
    // octet string, so the receiver decodes them in a second step.
    c->tsCredentials =
        tlv(kSequence, concat({context(0, integer(1)), context(1, tlv(kOctetString, passwordCreds))}));
    const ULONG trailer = c->contextSizes.cbSecurityTrailer;
    // Same layout as in sealPublicKey: room for the signature, then the data, encrypted in place.
    // The result waits in authInfo for the next sendRequest.
    c->authInfo.assign(trailer, 0);
    c->authInfo.insert(c->authInfo.end(), c->tsCredentials.begin(), c->tsCredentials.end());
    SecBuffer buffers[2] = {{trailer, SECBUFFER_TOKEN, c->authInfo.data()},
                            {ULONG(c->tsCredentials.size()), SECBUFFER_DATA, c->authInfo.data() + trailer}};
    SecBufferDesc message{0, 2, buffers};
    return c->table->EncryptMessage(&c->context, 0, &message, c->sendSeqNum++);
}

// Returns 1 on success and -1 on any failure, never 0, so callers should test the sign.
int32_t credssp_run_authentication(rdpCredssp* c)
{
    sspi_GlobalInit();
    if (!c->settings || !prepare(c)) return -1;
    c->table = InitSecurityInterfaceA();
    SecPkgInfoA* package = nullptr;
    char ntlm[] = "NTLM";
    SECURITY_STATUS status = c->table->QuerySecurityPackageInfo(ntlm, &package);
    if (status != SEC_E_OK) {
        log("QuerySecurityPackageInfo status: 0x%08X\n", unsigned(status));
        return -1;
    }
    // Read out before the package record is freed; it sets the size of the output buffer in each
    // token round.
    const ULONG maxToken = package->cbMaxToken;
    c->table->FreeContextBuffer(package);
    TimeStamp expiry{};
    status = c->table->AcquireCredentialsHandle(nullptr, ntlm, SECPKG_CRED_OUTBOUND, nullptr, &c->identity,
                                                nullptr, nullptr, &c->credentials, &expiry);
    if (status != SEC_E_OK) {
        log("AcquireCredentialsHandle status: 0x%08X\n", unsigned(status));
        return -1;
    }
    // Tells the destructor that there is a credentials handle to free; the failures above return
    // before it is set.
    c->haveCredentials = true;
    if (runTokenLoop(c, maxToken) < 0) return -1;
    // The last token has gone out with the sealed key, so this reply should bring the server's
    // echo in pubKeyAuth.
    if (receive(c) < 0) return -1;
    // Must come before the credentials are encrypted and sent: they are released only to a server
    // that has proved it holds the same key.
    if (credssp_check_public_key_echo(c) != SEC_E_OK) {
        log("Could not verify public key echo!\n");
        return -1;
    }
    status = credssp_encrypt_ts_credentials(c);
    if (status != SEC_E_OK) {
        log("credssp_encrypt_ts_credentials status: 0x%08X\n", unsigned(status));
        return -1;
    }
    // The credentials end the exchange, and no answer to them is awaited here.
    if (sendRequest(c) < 0) return -1;
    return 1;
}
