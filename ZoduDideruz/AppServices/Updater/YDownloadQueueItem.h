#pragma once
// One download of a queue: its address, the body gathered into a file (opened on the first block,
// created or truncated, mode 0644) or into memory, the response once it came, and the count of
// bytes stored. A failed item keeps what it stored; only cancel deletes a partial file.
//
// A file item gathers blocks up to 256 KiB before it writes them, so a large body costs few
// system calls; closing the file writes what is left.

#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"

#include <vector>

class MDownloadQueueDelegate;

class YDownloadQueueItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDownloadQueueItem(const YString* url, const YString* path, YObject* userObject);
    ~YDownloadQueueItem() override;
    void* cast(YClassName name) const override;

    static YSmartPtr<YDownloadQueueItem> itemWithPath(const YString* url, const YString* path, YObject* userObject);
    static YSmartPtr<YDownloadQueueItem> itemInMemory(const YString* url, YObject* userObject);

    YSmartPtr<YString> URLString() const { return url_; }
    YSmartPtr<YObject> userObject() const { return userObject_; }
    YSmartPtr<YString> path() const { return path_; }
    // The body of an in-memory item; null for a file item.
    YSmartPtr<YMutableData> data() const { return data_; }
    YSmartPtr<YHTTPResponse> response() const { return response_; }
    void setResponse(YHTTPResponse* response) { response_ = response; }
    MDownloadQueueDelegate* delegate() const { return delegate_; }
    void setDelegate(MDownloadQueueDelegate* delegate) { delegate_ = delegate; }
    int64_t byteCount() const { return byteCount_; }

    // The most an in-memory body may grow to; a block beyond it is not stored (0: no limit).
    void setMemoryLimit(uint64_t bytes) { memoryLimit_ = bytes; }

    // The response's "content-length" (any case) as a decimal number; -1 without a response,
    // without the field, or when it is no number.
    int64_t contentLength() const;

    // Stores one block: 0, the open's or the write's code, -1 for a short write, -4 past the
    // memory limit.
    YResult appendData(const YData* data);
    // Writes what is gathered and closes the file: 0, or the write's code (the file is closed
    // either way).
    YResult closeFile();
    // Closes and deletes a partial file; nothing for an item without an open file.
    void cancel();

private:
    YSmartPtr<YString> url_;
    YSmartPtr<YObject> userObject_;
    YSmartPtr<YHTTPResponse> response_;
    MDownloadQueueDelegate* delegate_ = nullptr;
    int64_t byteCount_ = 0;
    YSmartPtr<YString> path_;
    YResult writePending();

    YSmartPtr<YFileHandle> file_;
    std::vector<uint8_t> pending_;
    YSmartPtr<YMutableData> data_;
    uint64_t memoryLimit_ = 0;
};
