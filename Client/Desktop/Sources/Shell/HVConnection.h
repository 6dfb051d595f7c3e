#pragma once
// The dispatcher's record of one open session: its server connection, its connection dialog
// (none once detached), its viewer (none until the session is initialised) and the session flags.
// Destroying the record drops the session and cleans up the viewer.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVInitDialogController;
class HVServerConnection;
class HVViewerWithActions;

class HVConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Session flags.
    static constexpr uint32_t kFlagReconnect = 0x02;
    static constexpr uint32_t kFlagObserve = 0x04;
    static constexpr uint32_t kFlagCurtain = 0x08;
    // Save the SSH host and RD gateway entries at the first complete framebuffer.
    static constexpr uint32_t kFlagSaveGateways = 0x20;
    static constexpr uint32_t kFlagFileTransferOnly = 0x40;
    // The dialog asks for the RDP login before the session starts (the entry lacks part of it).
    static constexpr uint32_t kFlagAwaitingCredentials = 0x80;
    // The entry's settings are not valid: the settings sheet is open for them and the session
    // starts once they are saved.
    static constexpr uint32_t kFlagAwaitingSettings = 0x100;
    // The user typed VNC credentials and chose to save them: kept once the server accepts them.
    static constexpr uint32_t kFlagSaveCredentials = 0x200;

    HVConnection(HVServerConnection* serverConnection, HVInitDialogController* dialog, uint32_t flags);
    ~HVConnection() override;
    void* cast(YClassName name) const override;

    HVServerConnection* serverConnection() const { return serverConnection_; }
    HVInitDialogController* initDialog() const { return initDialog_; }
    HVViewerWithActions* viewer() const { return viewer_; }
    uint32_t flags() const { return flags_; }

    // With a viewer: the server connection's and the viewer's focused state; without one nothing.
    void focus();
    void unfocus();

    // None detaches.
    void setInitDialog(HVInitDialogController* dialog);
    void setViewer(HVViewerWithActions* viewer);
    void setFlags(uint32_t flags) { flags_ = flags; }

private:
    YSmartPtr<HVServerConnection> serverConnection_;
    YSmartPtr<HVInitDialogController> initDialog_;
    YSmartPtr<HVViewerWithActions> viewer_;
    uint32_t flags_ = 0;
};
