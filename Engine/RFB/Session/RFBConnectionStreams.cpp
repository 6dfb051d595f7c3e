// The streams are only swapped during the handshake, before the session runs, and the statistics
// are only given while it runs.

#include "Engine/RFB/Session/RFBConnectionStreams.h"

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBAppleEncryptedInputStream.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/SSLStream/YSSLInputStream.h"

RFBConnectionStreams::RFBConnectionStreams() = default;
RFBConnectionStreams::~RFBConnectionStreams() = default;
// A copy points at the same stream objects, so cancelling through it stops the streams the
// original uses.
RFBConnectionStreams::RFBConnectionStreams(const RFBConnectionStreams&) = default;
RFBConnectionStreams& RFBConnectionStreams::operator=(const RFBConnectionStreams&) = default;

// Leaves the transport pair alone. After a connection with TLS, endStreams must have cleared that
// pair first, or layerTLS would keep the old socket's streams as the counted ones.
void RFBConnectionStreams::attach(YSmartPtr<YInputStream> input, YSmartPtr<YOutputStream> output)
{
    input_ = std::move(input);
    output_ = std::move(output);
}

void RFBConnectionStreams::setClient(YSmartPtr<RFBClient> client)
{
    client_ = std::move(client);
    serverMessage_ = nullptr;
    // The writer comes from the reader, so a null client clears it too; a different writer has to
    // be given through setDest after this call.
    dest_ = client_ ? client_->dest() : nullptr;
}

void RFBConnectionStreams::setDest(YSmartPtr<RFBNetworkDest> dest)
{
    dest_ = std::move(dest);
}

void RFBConnectionStreams::layerTLS(YSmartPtr<YInputStream> input, YSmartPtr<YOutputStream> output)
{
    // Must run before input_ and output_ are overwritten. Only the first layer fills the pair:
    // with socket streams A and then TLS streams B and C, the pair stays A while input_ moves from
    // B to C.
    if (!transportOutput_) transportOutput_ = output_;
    if (!transportInput_) transportInput_ = input_;
    input_ = std::move(input);
    output_ = std::move(output);
    // The TLS streams wait as long as the socket's beneath them.
    if (input_ && transportInput_) input_->setTimeout(transportInput_->timeout());
}

YInputStream* RFBConnectionStreams::countedInput() const
{
    return transportInput_ ? transportInput_.get() : input_.get();
}

YOutputStream* RFBConnectionStreams::countedOutput() const
{
    return transportOutput_ ? transportOutput_.get() : output_.get();
}

void RFBConnectionStreams::cancelAll() const
{
    if (transportOutput_) transportOutput_->cancel();
    if (buffered_) buffered_->cancel();
    if (output_) output_->cancel();
    if (input_) input_->cancel();
    if (client_) client_->cancel();
}

// Unlike cancelAll, this does not cancel the reader. input_, output_ and buffered_ stay set,
// though cancelled, until drop.
void RFBConnectionStreams::endStreams()
{
    if (transportOutput_) transportOutput_->cancel();
    transportOutput_ = nullptr;
    transportInput_ = nullptr;
    if (buffered_) buffered_->cancel();
    if (output_) output_->cancel();
    if (input_) input_->cancel();
}

void RFBConnectionStreams::drop()
{
    // Nothing is cancelled here, and serverMessage_ is kept so the text can still be read until
    // the next setClient.
    client_ = nullptr;
    dest_ = nullptr;
    input_ = nullptr;
    output_ = nullptr;
    buffered_ = nullptr;
}

const char* RFBConnectionStreams::encryptionText(bool overSSH) const
{
    YInputStream* read = client_ && client_->source() ? client_->source()->innerStream() : nullptr;
    // The encrypted stream carries everything the server sends (and the writer everything we send).
    if (read && YCastPtr<RFBAppleEncryptedInputStream>(read)) return "AES128, full";
    // The first match wins, so a TLS connection whose reader has an event cryptor is reported by
    // this text.
    if (client_ && client_->eventCryptor()) return "AES128, mouse & keypresses";
    // input_ is tested as well as the reader's stream, so TLS is found even when there is no
    // reader.
    for (YInputStream* stream : {read, input_.get()})
        if (stream && YCastPtr<YSSLInputStream>(stream))
            return anonymousTLS_ ? "TLS (encrypted, identity not checked)" : "TLS";
    return overSSH ? "SSH" : "None";
}

void RFBConnectionStreams::setReadTimeout(double seconds) const
{
    // Setting both keeps the layers equal, and a TLS layer added later takes its time-out from the
    // socket's input.
    if (input_) input_->setTimeout(seconds);
    if (transportInput_) transportInput_->setTimeout(seconds);
}
