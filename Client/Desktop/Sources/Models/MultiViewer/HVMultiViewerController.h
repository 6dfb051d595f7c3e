#pragma once
// The heart of the multi-viewer: one window showing a grid of live thumbnails, one per remote
// computer, each fed by its own low-quality, observe-only session. The controller owns the
// admitted entries, one HVMultiViewerConnection per grid item (the array index is the item
// index), the one queue of credential prompts of all items and the seven multi-viewer settings.
// It talks to its window only through the bridge HVMVCocoaViewer.
//
// Only VNC and HVP entries are admitted. Everything runs on the main thread.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerControllerProperties.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerConnectionDelegate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <functional>
#include <memory>

class HVMVCocoaViewer;
class HVMultiViewerConnection;
class HVServerList;
class MHVMultiViewerDispatcher;
class RFBServerSettings;
class YArray;
class YClassFactory;
class YDictionary;

class HVMultiViewerController : public YObject, public MHVMultiViewerConnectionDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Item states, the user info's "action".
    static constexpr int32_t kActionBusy = 0;
    static constexpr int32_t kActionConnected = 1;
    static constexpr int32_t kActionFailed = 2;
    // Pending request types.
    enum RequestType : int32_t {
        kRequestSecurityType = 0,
        kRequestSessionSelect = 1,
        kRequestSSHKeyPassphrase = 2,
        kRequestSSHPassword = 3,
        kRequestHVPAuth = 4,
        kRequestHVPSessionSelect = 5,
    };

    // Admits the VNC and HVP entries. The dispatcher (not retained) outlives the controller.
    HVMultiViewerController(YArray* entries, HVServerList* serverList, MHVMultiViewerDispatcher* dispatcher);
    ~HVMultiViewerController() override;
    void* cast(YClassName name) const override;

    // The class factory the window controller and grid view of a later start are made by; without
    // one given, the shared factory.
    void setClassFactory(YClassFactory* factory);
    // Opens the window and creates the connections; they are established on a later turn of the
    // main loop. False when no window could be made.
    bool start();

    // From the bridge.
    void viewerWantsToClose();
    void itemObserve(int32_t index);
    void itemControl(int32_t index);
    void itemCurtain(int32_t index);
    void itemRemoved(int32_t index);
    void itemScaleChanged(int32_t index, float scale);
    void itemSelectionChanged(int32_t index);
    void itemDoubleClicked(int32_t index);
    void serversDropped(YArray* uids);
    void setProperty(const YString* key, YObject* value);

    // The credential sheet's answers.
    void sheetCancel();
    void sheetCancelAll();
    void sheetSkip();
    void sheetSecurityDataReady(YDictionary* answer);
    void sheetSessionSelected(bool virtualSession);
    void sheetSSHKeyPassphraseReady(YDictionary* answer);
    void sheetSSHPasswordReady(YDictionary* answer);
    void sheetHVPAuthDataReady(YDictionary* answer);
    void sheetHVPSessionSelected(YDictionary* answer);

    // The delegate operations of the connections.
    void connectionError(HVMultiViewerConnection* connection, int32_t code, const YString* detail) override;
    void connectionAuthError(HVMultiViewerConnection* connection, int32_t code) override;
    void connectionInitDone(HVMultiViewerConnection* connection) override;
    void connectionFBFetchingProgress(HVMultiViewerConnection* connection, int32_t percent) override;
    void connectionFBValidated(HVMultiViewerConnection* connection) override;
    void connectionAutoreconnectStarted(HVMultiViewerConnection* connection) override;
    void connectionAutoreconnectFinished(HVMultiViewerConnection* connection) override;
    void connectionRequestSecurityType(HVMultiViewerConnection* connection, YArray* types) override;
    void connectionSessionSelectWaiting(HVMultiViewerConnection* connection) override;
    void connectionRequestSessionSelect(HVMultiViewerConnection* connection, YString* userOnConsole, bool wouldAsk,
                                        bool wouldLogin) override;
    void connectionSessionSelectFailed(HVMultiViewerConnection* connection) override;
    void connectionSSHEstablishing(HVMultiViewerConnection* connection) override;
    void connectionSSHRequestKeyPassphrase(HVMultiViewerConnection* connection) override;
    void connectionSSHRequestPassword(HVMultiViewerConnection* connection) override;
    void connectionRequestHVPAuthType(HVMultiViewerConnection* connection, YArray* authTypes) override;
    void connectionRequestHVPSessionSelect(HVMultiViewerConnection* connection, YArray* sessions) override;
    void connectionFBReloadStarted(HVMultiViewerConnection* connection) override;
    void connectionAppleUserInfoReceived(HVMultiViewerConnection* connection, YString* userName,
                                         YBitmap* picture) override;

    // The credential queue.
    void addPendingRequest(YMutableDictionary* request);
    void processPendingRequests();
    void finalizePendingRequest();
    void finalizePendingRequests(YArray* requests);
    void finalizeAllPendingRequests();
    void deferPendingRequest();

    YArray* entries() const { return entries_; }
    YArray* connections() const { return connections_; }
    HVServerList* serverList() const { return serverList_; }
    YMutableDictionary* properties() const { return properties_.dictionary(); }
    YArray* pendingRequests() const { return pendingRequests_; }
    int32_t currentRequest() const { return currentRequest_; }
    HVMVCocoaViewer* viewer() const { return viewer_.get(); }
    bool isStarted() const { return started_; }
    bool isDying() const { return dying_; }

private:
    void establishConnections();
    void establishItem(int32_t index, HVMultiViewerConnection* connection);
    YSmartPtr<HVMultiViewerConnection> makeConnection(RFBServerSettings* settings);
    bool addEntry(RFBServerSettings* entry);
    HVMultiViewerConnection* connectionAt(int32_t index) const;
    // The item index of a connection still shown, else -1; logs the event first and answers -1
    // while the controller is dying.
    int32_t itemOf(HVMultiViewerConnection* connection, const char* event) const;
    void setItemStatus(int32_t index, const YString* text, bool spinner, bool icon);
    void setItemStatus(int32_t index, const char* text, bool spinner, bool icon);
    void setItemAction(int32_t index, int32_t action);
    void setItemTitle(int32_t index, RFBServerSettings* settings);
    void updateToolbarForItem(int32_t index);
    void updateItemCount(bool afterStart);
    void reconnectItem(int32_t index);
    void connectItem(int32_t index, bool observe, bool curtain);
    void saveSessionSettings(HVMultiViewerConnection* connection);
    // The session's current settings with the stored entry's own quality keys put back: what a
    // regular viewer opens with and what is saved.
    YSmartPtr<RFBServerSettings> settingsToKeep(HVMultiViewerConnection* connection) const;
    YSmartPtr<RFBServerSettings> droppedSettings(const YString* uid) const;
    static bool isShownType(const YString* type);
    YSmartPtr<YMutableDictionary> makeRequest(int32_t index, int32_t type) const;
    // Sets the status, "action" 0, continues and refreshes: the steps every answer takes.
    void proceed(int32_t index, const char* status);
    void cancelItem(int32_t index);
    int32_t requestIndex(const YDictionary* request) const;
    int32_t requestType(const YDictionary* request) const;
    void useCredentialsFlag(const YDictionary* answer);
    void answerSSH(YDictionary* answer, int32_t requestKind);
    void answerPending(const std::function<void(int32_t)>& answerItem,
                       const std::function<bool(const YDictionary*)>& suits, const char* checking, bool logSuitable);
    void answerCredentials(int32_t type, int32_t requestKind, const char* offeredKey, const char* status,
                           const std::function<void(HVMultiViewerConnection*)>& go);

    YSmartPtr<HVServerList> serverList_;
    YSmartPtr<YMutableArray> entries_ = YMutableArray::array();
    YSmartPtr<YMutableArray> connections_ = YMutableArray::array();
    bool dying_ = false;
    bool started_ = false;
    bool useTheseCredentials_ = true;
    std::unique_ptr<HVMVCocoaViewer> viewer_;
    YSmartPtr<YClassFactory> factory_;
    int32_t currentRequest_ = -1;
    YSmartPtr<YMutableArray> pendingRequests_ = YMutableArray::array();
    HVMultiViewerControllerProperties properties_;
    MHVMultiViewerDispatcher* dispatcher_ = nullptr;
};
