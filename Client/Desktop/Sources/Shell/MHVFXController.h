#pragma once
// The file manager of an HVP file-transfer session as the server connection sees it. The file
// transfer module registers its controller with the class factory as an implementation of this
// name; without one a ready file client gets no file manager, and the session goes on without a
// window.

#include "RizuDuvadudova/MObject.h"

class HVServerConnection;
class RFBServerSettings;
class YObject;

class MHVFXController : public MObject {
public:
    static const YClassName kClassName; // "MHVFXController"

    // Once, right after creation: the server connection it belongs to, the session's file
    // client and a copy of the session's settings.
    virtual void setUp(HVServerConnection* connection, YObject* fileClient, RFBServerSettings* settings) = 0;
    // Cancels its tasks and removes its temporary folder.
    virtual void cleanup() = 0;
    // The file manager window, or null.
    virtual YObject* window() const = 0;

protected:
    ~MHVFXController() = default;
};
