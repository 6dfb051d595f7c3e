#pragma once
// What the owner of a download hears: progress after each stored block, the end, or a failure
// (-600 for an address that does not parse or a status outside 200 to 206, -500 for a block that
// could not be stored, else the connection's code). An ended item has left the queue.

#include "RizuDuvadudova/MObject.h"

class YDownloadQueue;
class YDownloadQueueItem;

class MDownloadQueueDelegate : public MObject {
public:
    static const YClassName kClassName; // "MDownloadQueueDelegate"

    virtual void downloadProgress(YDownloadQueue* queue, YDownloadQueueItem* item) = 0;
    // The file is closed; an in-memory item's data holds the body.
    virtual void downloadFinished(YDownloadQueue* queue, YDownloadQueueItem* item) = 0;
    virtual void downloadFailed(YDownloadQueue* queue, YDownloadQueueItem* item, YResult code) = 0;

protected:
    MDownloadQueueDelegate() = default;
    ~MDownloadQueueDelegate() = default;
};
