#pragma once
// What the shell asks of the main window: the main-window logic (or, in the shell's own tests, a
// stand-in) registers with the class factory as an implementation of this name, and the shell
// reaches the one shared instance through it, so the shell does not depend on the window module.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVCommonSettings;
class HVConnection;
class YString;

class MHVMainWindow : public MObject {
public:
    static const YClassName kClassName; // "MHVMainWindow"

    // The shared instance of the first implementation, made on first use; null without one.
    static YSmartPtr<MHVMainWindow> shared();

    virtual void activate() = 0;
    virtual void terminate() = 0;
    virtual void connectionStateChanged(const YString* serverUid) = 0;
    virtual void reloadRecentConnections() = 0;
    // The dispatcher tells these; the window takes no action on either.
    virtual void sessionFramebufferFetched(const YString*) {}
    virtual void viewerClosed(const YString*) {}
    // Whether the chat holds unread messages (the launcher shows their count); a reopen of the
    // program then opens the first unread chat instead of the main window.
    virtual bool hasUnreadChats() { return false; }
    virtual void showFirstUnreadChat() { activate(); }
    // Opens the per-server settings sheet over the main window for a session that waits for
    // valid settings; the sheet edits the session's own settings and its end goes back to the
    // dispatcher (settingsEditorReady or settingsEditorCancelled). False when no sheet could be
    // opened (no window, another sheet already up), so that the session does not wait forever.
    virtual bool editSettingsForConnection(HVCommonSettings*, HVConnection*) { return false; }

protected:
    ~MHVMainWindow() = default;
};
