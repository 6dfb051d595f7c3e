#pragma once
// One Apple file copy of one item in one direction over a VNC connection.
//
// As transmitter (upload) a thread of its own ("AFTSession_TX") walks the local item and streams
// it to a folder on the server: StartFileReceive, SessionInfo with the totals, a NewItem per item
// of the tree (depth first) with the file data in chunks of 64 KiB, SessionEnd; the server's
// EndStatus finishes it. The first chunk waits until the manager marks the session ready.
//
// As receiver (download) it asks the server for an item (StartFileSend) and rebuilds it from the
// server's commands inside a container folder "<name>.hvdownload" in the local folder, then moves
// it into place; the tree on disk is its RFBAppleFileTransferSessionDownload's.
//
// Locking: the session's mutex guards its state and is never held while it calls the manager.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferSessionDownload.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class RFBAppleFileTransferManagerImpl;
class RFBNetworkDest;
class YData;
class YThread;

class RFBAppleFileTransferSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum Command : uint16_t {
        kStartFileSend = 1,
        kStartFileReceive = 2,
        kCancel = 5,
        kSessionInfo = 100,
        kNewItem = 101,
        kFileData = 102,
        kCompressedFileData = 103,
        kSessionEnd = 104,
        kEndStatus = 200,
        kReceiverStatus = 300,
    };
    static constexpr uint64_t kChunkSize = 65536;
    // The most a CompressedFileData may say it inflates to.
    static constexpr uint32_t kMaximumUncompressedLength = 16 * 1024 * 1024;
    static constexpr uint16_t kErrorFailed = 5;
    static constexpr uint16_t kErrorAccessDenied = 1000;
    // "File: access denied".
    static constexpr YResult kResultAccessDenied = kYResultFileAccessDenied;

    RFBAppleFileTransferSession(uint32_t sessionId, RFBAppleFileTransferManagerImpl* manager,
                                RFBNetworkDest* writer);
    ~RFBAppleFileTransferSession() override;
    void* cast(YClassName name) const override;

    void startAsTransmitter(const YString* localPath, const YString* serverFolder);
    void startAsReceiver(const YString* localFolder, const YString* serverPath);
    // A server command of this session, on the connection's thread.
    void handleCommand(uint16_t command, const YData* payload);
    // Cancel to the server, the manager told, the thread stopped or the container removed.
    void abort();
    void markReady();
    void detachFromManager();

    uint32_t sessionId() const { return sessionId_; }
    bool isTransmitter() const { return transmitter_; }
    uint16_t errorCode() const;
    uint64_t totalSize() const;
    uint64_t bytesDone() const;
    YSmartPtr<YString> resultName() const;
    YSmartPtr<YString> revealPath() const;

    // 1000 for access denied (-501), 5 for any other failure.
    static uint16_t errorCodeForResult(YResult result);
    // -501 for a refused access (EACCES, EPERM), -1 for any other system error.
    static YResult resultForError(int error);
    // The path itself when nothing is there, else "base N.ext" with the first free N from 1.
    static std::string uniquePath(const std::string& path);

private:
    struct Totals {
        uint64_t size = 0, files = 0, folders = 0;
    };

    YResult send(uint16_t command, const std::vector<uint8_t>& payload);
    YResult fail(YResult result);

    // Transmitter.
    void transmitBody();
    void countItem(const std::string& path, Totals* totals);
    YResult sendItem(const std::string& path, uint32_t level);
    YResult sendNewItem(const std::string& path, uint8_t type, uint32_t level, const std::string& target);
    YResult sendFileData(const std::string& path, uint64_t size);
    bool waitUntilReady();
    bool threadCancelled() const;

    // Receiver.
    YResult handleReceived(uint16_t command, const uint8_t* bytes, size_t length);
    YResult onSessionInfo(const uint8_t* bytes, size_t length);
    YResult onNewItem(const uint8_t* bytes, size_t length);
    YResult onFileData(const uint8_t* bytes, size_t length);
    YResult onCompressedFileData(const uint8_t* bytes, size_t length);
    YResult onSessionEnd();
    YResult onEndStatus(const uint8_t* bytes, size_t length);

    const uint32_t sessionId_;
    RFBAppleFileTransferManagerImpl* manager_;
    YSmartPtr<RFBNetworkDest> writer_;
    mutable std::mutex mutex_;
    std::condition_variable readyChanged_;
    bool transmitter_ = false;
    uint16_t errorCode_ = 0;
    uint64_t totalSize_ = 0;
    uint64_t bytesDone_ = 0;
    YSmartPtr<YString> resultName_;
    YSmartPtr<YString> revealPath_;
    bool aborted_ = false;

    std::string localPath_;
    std::string serverFolder_;
    bool ready_ = false;
    YSmartPtr<YThread> thread_;

    RFBAppleFileTransferSessionDownload download_{this};
    bool cancelled_ = false;
};
