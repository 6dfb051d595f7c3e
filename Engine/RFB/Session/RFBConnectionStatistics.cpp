// The statistics' encryption text: what protects the connection that runs now, read from the
// streams and the reader themselves rather than from what the entry asked for, so that the panel
// never claims more protection than there is. The streams are only swapped during the handshake,
// before the session runs, and the statistics are only given while it runs.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBAppleEncryptedInputStream.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/SSLStream/YSSLInputStream.h"

const char* RFBConnection::encryptionText() const
{
    YInputStream* read = client_ && client_->source() ? client_->source()->innerStream() : nullptr;
    // The encrypted stream carries everything the server sends (and the writer everything we send).
    if (read && YCastPtr<RFBAppleEncryptedInputStream>(read)) return "AES128, full";
    if (client_ && client_->eventCryptor()) return "AES128, mouse & keypresses";
    for (YInputStream* stream : {read, input_.get()})
        if (stream && YCastPtr<YSSLInputStream>(stream))
            return anonymousTLS_ ? "TLS (encrypted, identity not checked)" : "TLS";
    return sshHost() ? "SSH" : "None";
}
