/*
 * Runs a TLS handshake without a socket: OpenSSL reads the peer's bytes from one memory channel
 * and writes its own into another, and schannel_tls_step moves tokens between those channels and
 * the caller's buffers. A setup function must succeed before the first step. If setup fails, the
 * context keeps what was made so far and its destructor releases it.
 */
#include "RDP/portability/sspi/SchannelTls.h"
#include "RDP/portability/WinLog.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdio>

namespace {

// 24576 bytes, the most that one step hands out.
constexpr int kWorkBufferSize = 0x6000;

const char* errorName(int error)
{
    switch (error) {
    case SSL_ERROR_SSL: return "SSL_ERROR_SSL";
    case SSL_ERROR_WANT_READ: return "SSL_ERROR_WANT_READ";
    case SSL_ERROR_WANT_WRITE: return "SSL_ERROR_WANT_WRITE";
    case SSL_ERROR_SYSCALL: return "SSL_ERROR_SYSCALL";
    case SSL_ERROR_ZERO_RETURN: return "SSL_ERROR_ZERO_RETURN";
    default: return "SSL_ERROR_UNKNOWN";
    }
}

// Needs sslContext to be complete, because SSL_new takes over its settings, a loaded key included.
bool attach(SchannelContext* context)
{
    context->ssl = SSL_new(context->sslContext);
    if (!context->ssl) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "SSL_new failed\n");
        return false;
    }
    context->fromPeer = BIO_new(BIO_s_mem());
    context->toPeer = BIO_new(BIO_s_mem());
    if (!context->fromPeer || !context->toPeer) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "BIO_new failed\n");
        // The channels do not belong to the connection until SSL_set_bio, so they are freed here.
        // The ssl object is left for the destructor.
        BIO_free(context->fromPeer);
        BIO_free(context->toPeer);
        context->fromPeer = context->toPeer = nullptr;
        return false;
    }
    // An empty memory channel asks for more rather than reporting the end of the stream.
    BIO_set_mem_eof_return(context->fromPeer, -1);
    SSL_set_bio(context->ssl, context->fromPeer, context->toPeer);
    // SSL_do_handshake serves both roles and relies on this state to know which one to play.
    if (context->server) SSL_set_accept_state(context->ssl);
    else SSL_set_connect_state(context->ssl);
    return true;
}

bool makeContext(SchannelContext* context, const SSL_METHOD* method)
{
    context->sslContext = SSL_CTX_new(method);
    if (!context->sslContext) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "SSL_CTX_new failed\n");
        return false;
    }
    SSL_CTX_set_options(context->sslContext, SSL_OP_NO_COMPRESSION | SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS);
    return true;
}

} // namespace

SchannelContext::~SchannelContext()
{
    // Both calls accept null, so a context whose setup stopped halfway can be destroyed too.
    SSL_free(ssl); // frees both channels with it
    SSL_CTX_free(sslContext);
}

bool schannel_tls_setup_client(SchannelContext* context)
{
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    return makeContext(context, TLS_client_method()) && attach(context);
}

bool schannel_tls_setup_server(SchannelContext* context, const char* keyPath, const char* certificatePath)
{
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    if (!makeContext(context, TLS_server_method())) return false;
    // Loaded before attach, since a key added to the SSL_CTX later would not reach a connection
    // already made from it.
    if (SSL_CTX_use_PrivateKey_file(context->sslContext, keyPath, SSL_FILETYPE_PEM) != 1) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "SSL_CTX_use_RSAPrivateKey_file failed\n");
        return false;
    }
    if (!attach(context)) return false;
    if (SSL_use_certificate_file(context->ssl, certificatePath, SSL_FILETYPE_PEM) != 1) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "SSL_use_certificate_file failed\n");
        return false;
    }
    return true;
}

// Input is consumed before the output is checked. After SEC_E_INSUFFICIENT_MEMORY the same bytes
// must not be passed again: a client retries without input, a server with an empty token.
SECURITY_STATUS schannel_tls_step(SchannelContext* context, PSecBufferDesc input, PSecBufferDesc output)
{
    if (context->connected) return SEC_E_OK;
    if (input) {
        SecBuffer* token = sec_buffer_desc_find(input, SECBUFFER_TOKEN);
        if (!token) return SEC_E_INVALID_TOKEN;
        // A zero-length token is valid and writes nothing, so its pointer may be null.
        if (token->cbBuffer && (!token->pvBuffer || BIO_write(context->fromPeer, token->pvBuffer,
                                                              int(token->cbBuffer)) != int(token->cbBuffer)))
            return SEC_E_INSUFFICIENT_MEMORY;
    } else if (context->server) {
        return SEC_E_INVALID_TOKEN;
    }

    bool failed = false;
    const int result = SSL_do_handshake(context->ssl);
    if (result <= 0) {
        const int error = SSL_get_error(context->ssl, result);
        wpl_log("hrdp.sspi", kYLogLevelDebug, context->server ? "SSL_accept error: %s\n" : "SSL_connect error: %s\n",
                errorName(error));
        if (error == SSL_ERROR_SSL)
            ERR_print_errors_cb(
                [](const char* line, size_t length, void*) {
                    // The callback returns 1 to go on to the next queued error line.
                    wpl_log("hrdp.sspi", kYLogLevelDebug, "%.*s", int(length), line);
                    return 1;
                },
                nullptr);
        // Wanting more data is the normal state between flights. After a ClientHello, for example,
        // the result is SSL_ERROR_WANT_READ and failed stays false.
        failed = error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
    }

    SecBuffer* out = sec_buffer_desc_find(output, SECBUFFER_TOKEN);
    if (!out) return SEC_E_INVALID_TOKEN;
    const int pending = int(BIO_ctrl_pending(context->toPeer));
    if (pending == 0) {
        // cbBuffer comes in as the room available and goes out as the bytes written, so it must be
        // set to 0 when there is nothing to send.
        out->cbBuffer = 0;
        if (failed) return SEC_E_INTERNAL_ERROR;
        if (!SSL_is_init_finished(context->ssl)) return SEC_I_CONTINUE_NEEDED;
        context->connected = true;
        return SEC_E_OK;
    }
    // Too little room keeps the flight in the channel for a larger buffer.
    const int chunk = pending < kWorkBufferSize ? pending : kWorkBufferSize;
    // With 300 bytes pending and room for 16, nothing is read and all 300 remain for the next
    // call.
    if (!out->pvBuffer || ULONG(chunk) > out->cbBuffer) return SEC_E_INSUFFICIENT_MEMORY;
    const int read = BIO_read(context->toPeer, out->pvBuffer, chunk);
    out->cbBuffer = read > 0 ? ULONG(read) : 0;
    // Answers SEC_I_CONTINUE_NEEDED even if the handshake has just finished, because this flight
    // still has to be delivered. With 30000 bytes pending, 24576 go out now and 5424 with the next
    // call.
    return failed ? SEC_E_INTERNAL_ERROR : SEC_I_CONTINUE_NEEDED;
}
