#pragma once
// Downloads one address after the other over HTTP(S): the first item of the queue is the one
// running, and an item leaves the queue (its delegate told) before the next one's connection
// starts. Statuses 200 to 206 are accepted, redirects are followed, nothing is retried. Main
// thread only; the connection's notices arrive there.

#include "ZoduDideruz/AppServices/Updater/MDownloadQueueDelegate.h"
#include "ZoduDideruz/AppServices/Updater/YDownloadQueueItem.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"

#include <vector>

class YDownloadQueue : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDownloadQueue() = default;
    ~YDownloadQueue() override;
    void* cast(YClassName name) const override;

    // The delegate is not retained; it must outlive the item's stay in the queue.
    void addItem(YDownloadQueueItem* item, MDownloadQueueDelegate* delegate);
    uint64_t count() const { return items_.size(); }
    // The running item's partial file is deleted and the next one starts; a waiting item only
    // leaves the queue. No delegate is told.
    void cancelItem(YDownloadQueueItem* item);
    // Stops the running download, deletes partial files, empties the queue; no delegate is told.
    void cancelAll();
    void setCookieManager(YHTTPCookieManager* manager) { cookieManager_ = manager; }
    // Only https addresses, redirects included: an item of another scheme fails (-600) before
    // anything is sent, a redirect elsewhere is not followed and fails the item the same way.
    void setSecureOnly(bool secureOnly) { secureOnly_ = secureOnly; }
    // Whether the address is an https URL with a host.
    static bool isSecureAddress(const YURL* url);

    virtual void didReceiveResponse(YHTTPConnection* connection, YHTTPResponse* response);
    virtual void didReceiveData(YHTTPConnection* connection, YData* data);
    virtual void didFinishLoading(YHTTPConnection* connection);
    virtual void didFailWithError(YHTTPConnection* connection, YError* error);
    virtual YSmartPtr<YHTTPRequest> willSendRequest(YHTTPConnection* connection, YHTTPRequest* proposed,
                                                    YHTTPResponse* redirectResponse);

private:
    void startNext();
    // Starts the first item's connection; false when it could not start (the item has failed
    // and left the queue).
    bool startFirst();
    // Whether a notice of this connection is for the running first item.
    bool isCurrent(const YHTTPConnection* connection) const;
    void stopConnection();
    // Removes the first item and tells its delegate (code 0: finished).
    void endFirst(YResult code);

    std::vector<YSmartPtr<YDownloadQueueItem>> items_;
    YSmartPtr<YHTTPCookieManager> cookieManager_;
    bool secureOnly_ = false;
    YSmartPtr<YHTTPConnection> connection_;
    bool busy_ = false;
    bool starting_ = false;
};
