/*
 * Stores the body of one download as its blocks arrive, in memory or in a file. The constructor
 * settles the kind through path_, and appendData branches on it for each block. File blocks
 * collect in pending_, which writePending empties into file_; closeFile and the destructor flush
 * the rest, while cancel discards it and removes the file.
 */
#include "ZoduDideruz/AppServices/Updater/YDownloadQueueItem.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YDownloadQueueItem::kClassName = "YDownloadQueueItem";

namespace {
constexpr size_t kGatherBytes = 256u << 10;
} // namespace

YDownloadQueueItem::YDownloadQueueItem(const YString* url, const YString* path, YObject* userObject)
    : url_(const_cast<YString*>(url)), userObject_(userObject), path_(const_cast<YString*>(path))
{
    // Without a path data_ exists from the start, so appendData uses it there without a null test.
    if (!path_) data_ = YMutableData::data();
}

YDownloadQueueItem::~YDownloadQueueItem()
{
    closeFile();
}

void* YDownloadQueueItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YDownloadQueueItem> YDownloadQueueItem::itemWithPath(const YString* url, const YString* path,
                                                               YObject* userObject)
{
    return YMake<YDownloadQueueItem>(url, path, userObject);
}

YSmartPtr<YDownloadQueueItem> YDownloadQueueItem::itemInMemory(const YString* url, YObject* userObject)
{
    return YMake<YDownloadQueueItem>(url, nullptr, userObject);
}

int64_t YDownloadQueueItem::contentLength() const
{
    if (!response_ || !response_->headers()) return -1;
    YSmartPtr<YString> value = response_->headers()->valueForKey(YString::stringWithUTF8String("content-length"));
    int64_t length = -1;
    if (!value || value->getLongLongValue(&length, 10) != 0) return -1;
    return length;
}

YResult YDownloadQueueItem::appendData(const YData* data)
{
    const uint64_t length = data ? data->length() : 0;
    if (path_) {
        if (!file_) {
            YResult opened = YFileHandlePosix::fileHandleForWriting(path_, file_);
            if (opened != 0) return opened;
            pending_.reserve(kGatherBytes);
        }
        // Flushing first keeps the buffer within its reserve: with 200000 bytes held, a block of
        // 100000 would pass 262144, so the 200000 are written and the 100000 wait. A block larger
        // than the whole reserve is gathered and written at once below.
        if (pending_.size() + length > kGatherBytes) {
            YResult written = writePending();
            if (written != 0) return written;
        }
        const uint8_t* bytes = length ? static_cast<const uint8_t*>(data->bytes()) : nullptr;
        if (length) pending_.insert(pending_.end(), bytes, bytes + length);
        if (pending_.size() >= kGatherBytes) {
            YResult written = writePending();
            if (written != 0) return written;
        }
    } else {
        // A block is taken or refused whole: with a limit of 65536 and 60000 bytes held, a block
        // of 6000 is refused and the 60000 stay.
        if (memoryLimit_ && data_->length() + length > memoryLimit_) return kYResultOverflow;
        if (length && data_->appendBytes(data->bytes(), length) != 0) return kYResultFail;
    }
    // Counts accepted bytes, so for a file item it can run ahead of the disk by what pending_
    // holds.
    byteCount_ += static_cast<int64_t>(length);
    return kYResultOK;
}

YResult YDownloadQueueItem::writePending()
{
    if (pending_.empty()) return kYResultOK;
    uint64_t written = 0;
    const YResult result = file_->writeData(pending_.data(), pending_.size(), &written);
    const uint64_t length = pending_.size();
    // Cleared before the result is examined, so closeFile does not write the same bytes again
    // after a failure.
    pending_.clear();
    if (result != 0) return result;
    return written == length ? kYResultOK : kYResultFail;
}

YResult YDownloadQueueItem::closeFile()
{
    if (!file_) return kYResultOK;
    const YResult written = writePending();
    file_->closeFile();
    file_ = nullptr;
    return written;
}

void YDownloadQueueItem::cancel()
{
    // Once closeFile has run file_ is null, so cancelling a completed item leaves its file in
    // place.
    if (!file_) return;
    // Emptied first, or closeFile would write these bytes to a file about to be deleted.
    pending_.clear();
    closeFile();
    if (YSmartPtr<YFileManager> manager = YFileManager::defaultManager()) manager->removeItemAtPath(path_);
}
