/*
 * Downloads items one at a time in the order they were added. While busy_ is set, the front of
 * items_ is the running item and connection_ carries it. addItem leads through startNext to
 * startFirst, which attaches the connection's callbacks; these store the blocks, end the item
 * through endFirst and call startNext again. Code that ends a running item must remove it and
 * clear busy_ before startNext, or the queue stands still.
 */
#include "ZoduDideruz/AppServices/Updater/YDownloadQueue.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <algorithm>
#include <string>

const YClassName YDownloadQueue::kClassName = "YDownloadQueue";

namespace {
constexpr const char* kYDownloadQueueTag = "YDownloadQueueItem";
} // namespace

YDownloadQueue::~YDownloadQueue()
{
    // The connection's callbacks point at this object, so they are detached before it goes.
    // Delegates of items still queued are not told.
    stopConnection();
}

void* YDownloadQueue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YDownloadQueue::addItem(YDownloadQueueItem* item, MDownloadQueueDelegate* delegate)
{
    if (!item) return;
    // Set before startNext, because a refused address fails at once: the delegate can hear
    // downloadFailed before addItem returns.
    item->setDelegate(delegate);
    items_.emplace_back(item);
    startNext();
}

void YDownloadQueue::startNext()
{
    // A delegate told of a failure in here may add an item: the loop below serves it.
    if (starting_) return;
    starting_ = true;
    // Each false from startFirst has already removed the front item, so the loop moves on. With a
    // bad address followed by a good one, the first fails with -600 and the second starts in the
    // same call.
    while (!items_.empty() && !busy_) {
        if (startFirst()) break;
    }
    starting_ = false;
}

bool YDownloadQueue::startFirst()
{
    YSmartPtr<YDownloadQueueItem> item = items_.front();
    YLog(kYDownloadQueueTag, this, kYLogLevelDebug, "starting %s", item->URLString() ? item->URLString()->UTF8String() : "");
    YSmartPtr<YURL> url = YURL::URLWithString(item->URLString());
    if (!url || (secureOnly_ && !isSecureAddress(url))) {
        if (url) YLog(kYDownloadQueueTag, this, kYLogLevelWarn, "refused: not an https address");
        endFirst(-600);
        return false;
    }
    YSmartPtr<YHTTPRequest> request = YHTTPRequest::requestWithURL(url, nullptr);
    YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(request, 0);
    // A connection that finished by itself is still held in connection_; it is detached here
    // before the new one takes its place.
    stopConnection();
    if (!connection) {
        endFirst(kYResultFail);
        return false;
    }
    connection_ = connection;
    connection->didReceiveResponse.addSynchronous(this, &YDownloadQueue::didReceiveResponse);
    connection->didReceiveData.addSynchronous(this, &YDownloadQueue::didReceiveData);
    connection->didFinishLoading.addSynchronous(this, &YDownloadQueue::didFinishLoading);
    connection->didFailWithError.addSynchronous(this, &YDownloadQueue::didFailWithError);
    connection->willSendRequest.set(this, &YDownloadQueue::willSendRequest);
    connection->setCookieManager(cookieManager_);
    // Set before start, since isCurrent turns away callbacks while busy_ is false.
    busy_ = true;
    connection->start();
    return true;
}

bool YDownloadQueue::isCurrent(const YHTTPConnection* connection) const
{
    // busy_ matters besides the pointer: after a normal end connection_ still holds the old
    // connection, and a late callback from it must not touch the next item.
    return !items_.empty() && busy_ && connection && connection == connection_.get();
}

void YDownloadQueue::stopConnection()
{
    if (!connection_) return;
    // Taken out of the field before cancel, so a callback raised by cancel no longer counts as
    // current and cannot end the item a second time.
    YSmartPtr<YHTTPConnection> connection = std::move(connection_);
    connection->cancel();
    connection->didReceiveResponse.removeTarget(this);
    connection->didReceiveData.removeTarget(this);
    connection->didFinishLoading.removeTarget(this);
    connection->didFailWithError.removeTarget(this);
    connection->willSendRequest.set(nullptr);
}

// Needs a non-empty queue. The item is removed and busy_ cleared before the delegate is called, so
// the delegate may add or cancel items; if its addItem already starts the next download, the
// caller's own startNext finds busy_ set and does nothing.
void YDownloadQueue::endFirst(YResult code)
{
    // The item stays alive until its delegate has been told.
    YSmartPtr<YDownloadQueueItem> item = items_.front();
    items_.erase(items_.begin());
    busy_ = false;
    // The file is whole on disk before anyone hears of the end, also of a failed item's part.
    const YResult closed = item->closeFile();
    // A failure to close turns a success into a file error, but an item that had already failed
    // keeps its first code.
    if (code == 0 && closed != 0) {
        YLog(kYDownloadQueueTag, this, kYLogLevelDebug, "failed to write %s, error %s.", item->URLString()->UTF8String(),
             YResultMessage(closed));
        code = kYResultFileIOError;
    }
    if (MDownloadQueueDelegate* delegate = item->delegate()) {
        if (code == 0) delegate->downloadFinished(this, item);
        else delegate->downloadFailed(this, item, code);
    }
}

void YDownloadQueue::didReceiveResponse(YHTTPConnection* connection, YHTTPResponse* response)
{
    if (!isCurrent(connection)) return;
    items_.front()->setResponse(response);
    // No response counts as status 0 and fails like a 404 does.
    const int32_t status = response ? response->statusCode() : 0;
    if (status >= 200 && status <= 206) return;
    // The body of a refused answer may still be arriving, so the connection is stopped before the
    // item ends.
    stopConnection();
    endFirst(-600);
    startNext();
}

void YDownloadQueue::didReceiveData(YHTTPConnection* connection, YData* data)
{
    if (!isCurrent(connection)) return;
    // Holds the item through the delegate call below, which may cancel it. Nothing of the queue is
    // used after that call.
    YSmartPtr<YDownloadQueueItem> item = items_.front();
    const YResult stored = item->appendData(data);
    if (stored != 0) {
        YLog(kYDownloadQueueTag, this, kYLogLevelDebug, "failed to write %s, error %s.", item->URLString()->UTF8String(),
             YResultMessage(stored));
        stopConnection();
        endFirst(kYResultFileIOError);
        startNext();
        return;
    }
    if (MDownloadQueueDelegate* delegate = item->delegate()) delegate->downloadProgress(this, item);
}

void YDownloadQueue::didFinishLoading(YHTTPConnection* connection)
{
    if (!isCurrent(connection)) return;
    endFirst(0);
    startNext();
}

void YDownloadQueue::didFailWithError(YHTTPConnection* connection, YError* error)
{
    if (!isCurrent(connection)) return;
    const YResult code = error ? error->code() : kYResultFail;
    YLog(kYDownloadQueueTag, this, kYLogLevelDebug, "failed to download %s, error %s.", items_.front()->URLString()->UTF8String(),
         YResultMessage(code));
    // endFirst takes 0 for success, so an error carrying code 0 is changed to a failure first.
    endFirst(code == 0 ? kYResultFail : code);
    startNext();
}

// Applies the rule of startFirst to later requests too, so an https address cannot lead on to a
// plain http one when secureOnly_ is set.
YSmartPtr<YHTTPRequest> YDownloadQueue::willSendRequest(YHTTPConnection*, YHTTPRequest* proposed, YHTTPResponse*)
{
    if (secureOnly_ && (!proposed || !isSecureAddress(proposed->URL().get()))) {
        // Not followed: the redirect itself is then the answer, which fails the item.
        YLog(kYDownloadQueueTag, this, kYLogLevelWarn, "redirect refused: not to an https address");
        return nullptr;
    }
    return proposed;
}

bool YDownloadQueue::isSecureAddress(const YURL* url)
{
    YSmartPtr<YString> scheme = url ? url->scheme() : nullptr;
    YSmartPtr<YString> host = url ? url->host() : nullptr;
    YSmartPtr<YMutableString> lower = scheme ? scheme->lowercaseString() : nullptr;
    // The scheme is compared in lower case, so "HTTPS" passes; an address without a host is
    // refused even with the right scheme.
    return lower && std::string(YUTF8OrEmpty(lower)) == "https" && host && host->length() > 0;
}

// The delegate is not told. With A running and B waiting, cancelling A stops the connection and
// starts B, while cancelling B just removes it and A goes on. An item that is not queued is
// ignored.
void YDownloadQueue::cancelItem(YDownloadQueueItem* item)
{
    auto found = std::find_if(items_.begin(), items_.end(),
                              [item](const YSmartPtr<YDownloadQueueItem>& each) { return each.get() == item; });
    if (found == items_.end()) return;
    YSmartPtr<YDownloadQueueItem> keep = *found;
    const bool first = found == items_.begin();
    if (first) {
        // Stopped before the item is cancelled, so no further block reaches it.
        stopConnection();
        keep->cancel();
    }
    items_.erase(found);
    if (!first) return;
    busy_ = false;
    startNext();
}

void YDownloadQueue::cancelAll()
{
    stopConnection();
    // Moved to a local list so that the queue is already empty and idle while the items are
    // cancelled. Delegates are not told here either.
    std::vector<YSmartPtr<YDownloadQueueItem>> items = std::move(items_);
    items_.clear();
    busy_ = false;
    for (YSmartPtr<YDownloadQueueItem>& item : items) item->cancel();
}
