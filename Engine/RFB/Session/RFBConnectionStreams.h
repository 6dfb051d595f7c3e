#pragma once
// What carries the VNC session's connection: the streams the connector gave (or the TLS streams
// layered on them, with the socket's own kept underneath), the writer's buffer, the reader and its
// writer, and the server's last text, which outlives its connection. It also tells what protects
// the running connection for the statistics, read from the streams and the reader themselves
// rather than from what the entry asked for, so that the panel never claims more protection than
// there is. The session's mutex guards this.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YString.h"

class RFBClient;
class RFBNetworkDest;

class RFBConnectionStreams {
public:
    RFBConnectionStreams();
    ~RFBConnectionStreams();
    RFBConnectionStreams(const RFBConnectionStreams&);
    RFBConnectionStreams& operator=(const RFBConnectionStreams&);

    // A new connection's streams, as the connector gave them.
    void attach(YSmartPtr<YInputStream> input, YSmartPtr<YOutputStream> output);
    const YSmartPtr<YInputStream>& input() const { return input_; }
    const YSmartPtr<YOutputStream>& output() const { return output_; }
    // The time-out of a read waiting for bytes, on the streams and on the socket's beneath TLS.
    void setReadTimeout(double seconds) const;
    // The writer's buffer over the output.
    void setBuffered(YSmartPtr<YOutputStream> buffered) { buffered_ = std::move(buffered); }
    const YSmartPtr<YOutputStream>& buffered() const { return buffered_; }

    // The reader of the connection and its writer; the server's last text is forgotten.
    void setClient(YSmartPtr<RFBClient> client);
    const YSmartPtr<RFBClient>& client() const { return client_; }
    void setDest(YSmartPtr<RFBNetworkDest> dest);
    const YSmartPtr<RFBNetworkDest>& dest() const { return dest_; }
    // The server's last text, kept from a connection that ended.
    void keepServerMessage(YSmartPtr<YString> message) { serverMessage_ = std::move(message); }
    const YSmartPtr<YString>& keptServerMessage() const { return serverMessage_; }

    // TLS is about to run over the streams; whether it checks no identity.
    void setAnonymousTLS(bool anonymous) { anonymousTLS_ = anonymous; }
    // The TLS streams take the place of the streams now; the socket's (the first layer's) stay
    // underneath, for the byte counters and for the cancel.
    void layerTLS(YSmartPtr<YInputStream> input, YSmartPtr<YOutputStream> output);
    // The streams whose counters tell what crossed the network: the socket's under TLS.
    YInputStream* countedInput() const;
    YOutputStream* countedOutput() const;

    // Cancels every stream and the reader: the socket's output first (its cancel waits for a
    // send in flight instead of pulling the descriptor from under it), then the buffer, the
    // output, the input and the reader. For a copy taken under the session mutex and cancelled
    // outside it, where a blocked read holds the reader's mutex.
    void cancelAll() const;
    // The streams of a dropped connection end: the socket's output first, then the buffer, the
    // output and the input; the socket's streams are let go.
    void endStreams();
    // Lets go of the streams, the reader and its writer.
    void drop();

    // The statistics' text for what encrypts the running connection; `overSSH` when its
    // transport is an SSH tunnel.
    const char* encryptionText(bool overSSH) const;

private:
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YOutputStream> buffered_;
    YSmartPtr<RFBClient> client_;
    YSmartPtr<YString> serverMessage_;
    YSmartPtr<RFBNetworkDest> dest_;
    YSmartPtr<YOutputStream> transportOutput_;
    YSmartPtr<YInputStream> transportInput_;
    bool anonymousTLS_ = false;
};
