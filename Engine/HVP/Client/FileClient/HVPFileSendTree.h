#pragma once
// The local end of a send session: walks a local item and codes it as the session's messages
// for one job id: a create-item (66) per folder, file and link, a file's bytes in data messages
// (67) of at most 256 KiB, and a level-up (68) after each folder's last entry. Links are sent as
// links, never followed; other kinds of item (sockets, devices, pipes) are passed over.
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

    HVPFileSendTree(int64_t id, Sink sink);

    // Sends the item at the path and everything below it. A file that turns out shorter than
    // its size while it is read ends the walk with -1; no empty data message is sent.
    YResult sendItem(const std::string& path);
    // The attribute block of an item: its permission bits and dates, as lstat gives them.
    static YSmartPtr<YDictionary> attributesOf(const std::string& path);

private:
    YResult sendFolder(const std::string& path, const std::string& name);
    YResult sendFile(const std::string& path, const std::string& name);
    YResult sendLink(const std::string& path, const std::string& name);
    template <class Message> YResult send(const Message& message);

    int64_t id_;
    Sink sink_;
    std::vector<uint8_t> buffer_;
};
