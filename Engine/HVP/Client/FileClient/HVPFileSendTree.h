#pragma once
// The local end of a send session: walks a local item and codes it as the session's messages
// for one job id: a create-item (66) per folder, file and link, a file's bytes in data messages
// (67) of at most 256 KiB, and a level-up (68) after each folder's last entry. Links are sent as
// links, never followed; other kinds of item (sockets, devices, pipes) are passed over.
//
// An observer follows the walk: it hears of each item as it is begun (with its path relative to
// the transfer's root: the top item's last component, then the path below it) and as it is
// sent, releases its lock around the blocking disk work (listing a folder, reading a chunk) and
// may hold back each data message (flow control) or stop the walk (a cancel, -3).
//
// Not thread-safe: one walk at a time, on the session's worker.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HVPFileSendTree {
public:
    static constexpr uint64_t kChunkSize = 256 * 1024;
    // Takes one coded message (type, id and body); a failure stops the walk with its code.
    using Sink = std::function<YResult(const uint8_t* bytes, uint64_t length)>;

    class Observer {
    public:
        virtual ~Observer() = default;
        // Item kinds as the session's item event has them (folder 0, file 1, link 2).
        virtual void itemStarted(int32_t /*kind*/, const std::string& /*itemPath*/) {}
        virtual void itemSent(int32_t /*kind*/) {}
        // Around a blocking disk call; afterBlocking answers -3 when the walk is to stop.
        virtual void beforeBlocking() {}
        virtual YResult afterBlocking() { return 0; }
        // Before each data message: may wait; -3 stops the walk.
        virtual YResult readyToSend() { return 0; }
        virtual void bytesSent(uint64_t /*count*/) {}
    };

    HVPFileSendTree(int64_t id, Sink sink, Observer* observer = nullptr);

    // Sends the item at the path and everything below it. Nothing at the path gives -1. A file
    // that turns out shorter than its size while it is read ends the walk with -1; no empty data
    // message is sent.
    YResult sendItem(const std::string& path);
    // The attribute block of an item: its permission bits and dates, as lstat gives them.
    static YSmartPtr<YDictionary> attributesOf(const std::string& path);

private:
    YResult sendEntry(const std::string& path, const std::string& itemPath);
    YResult sendFolder(const std::string& path, const std::string& itemPath);
    YResult sendFile(const std::string& path, const std::string& itemPath);
    YResult sendFileData(int fd, uint64_t size);
    YResult sendLink(const std::string& path, const std::string& itemPath);
    template <class Message> YResult send(const Message& message);

    int64_t id_;
    Sink sink_;
    Observer defaultObserver_;
    Observer* observer_;
    std::vector<uint8_t> buffer_;
};
