#pragma once
// The Apple file copy of one VNC connection as the session sees it. The session makes the
// manager through the class factory under this name, when an Apple server takes the file-copy
// message and the session was opened with file transfer; a program without an implementation
// offers no file transfer. The session calls it with its own lock held.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RFBNetworkDest;
class YArray;
class YData;
class YString;

class RFBAppleFileTransferManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Before any other call: the connection's client-message writer (retained) and the name of
    // its server-list entry.
    virtual void setUp(RFBNetworkDest* writer, const YString* serverName) = 0;
    // Uploads the local items (paths) into the server folder the server asked for.
    virtual void sendItems(const YArray* localPaths, const YString* serverFolder) = 0;
    // Downloads the server items (paths) into the local folder.
    virtual void retrieveItems(const YArray* serverPaths, const YString* localFolder) = 0;
    // A server file-copy message for one of the sessions.
    virtual void routeCommand(uint32_t sessionId, uint16_t command, const YData* payload) = 0;
    // The connection's output has drained: the next upload may send.
    virtual void outputDrained() = 0;
    virtual bool hasSessions() const = 0;
    // Stops every session (the connection goes away).
    virtual void cancelAll() = 0;

protected:
    RFBAppleFileTransferManager() = default;
};
