#include "ZoduDideruz/AppServices/Updater/YDownloadQueueItem.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YDownloadQueueItem::kClassName = "YDownloadQueueItem";

YDownloadQueueItem::YDownloadQueueItem(const YString* url, const YString* path, YObject* userObject)
    : url_(const_cast<YString*>(url)), userObject_(userObject), path_(const_cast<YString*>(path))
{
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
        }
        uint64_t written = 0;
        YResult result = length ? file_->writeData(data->bytes(), length, &written) : 0;
        if (result != 0) return result;
        if (written != length) return kYResultFail;
    } else {
        if (memoryLimit_ && data_->length() + length > memoryLimit_) return kYResultOverflow;
        if (length && data_->appendBytes(data->bytes(), length) != 0) return kYResultFail;
    }
    byteCount_ += static_cast<int64_t>(length);
    return kYResultOK;
}

void YDownloadQueueItem::closeFile()
{
    if (!file_) return;
    file_->closeFile();
    file_ = nullptr;
}

void YDownloadQueueItem::cancel()
{
    if (!file_) return;
    closeFile();
    if (YSmartPtr<YFileManager> manager = YFileManager::defaultManager()) manager->removeItemAtPath(path_);
}
