#pragma once
// The folder tree a download is rebuilt in: a container "<name>.hvdownload" in the local folder,
// the stack of the open folders being filled and the file being written, then the move of the
// item into place. Everything is created relative to the open descriptor of the current folder,
// never through a path a server could have pointed elsewhere: no existing name is reused, no link
// is entered, modes lose setuid, setgid and sticky, and a folder gets its mode when it is left.
//
// No lock of its own: the session's mutex guards it.

#include "RizuDuvadudova/YResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace RFBAppleFileTransferItem {
struct NewItem;
}

class RFBAppleFileTransferSessionDownload {
public:
    // What the move into place left: the item at `target`, or, when the move failed with
    // `error`, what was received still in `container`.
    struct Placement {
        bool moved = false;
        int error = 0;
        std::string name;
        std::string target;
        std::string container;
    };

    // `logContext` is the object the log lines name.
    explicit RFBAppleFileTransferSessionDownload(const void* logContext);
    ~RFBAppleFileTransferSessionDownload();
    RFBAppleFileTransferSessionDownload(const RFBAppleFileTransferSessionDownload&) = delete;
    RFBAppleFileTransferSessionDownload& operator=(const RFBAppleFileTransferSessionDownload&) = delete;

    void begin(const std::string& localFolder, const std::string& serverPath);
    const std::string& serverPath() const { return serverPath_; }
    bool hasContainer() const { return !containerPath_.empty(); }

    // The container for the server path's last component; refused when there is one already or
    // the name is not a single component.
    YResult createContainer();
    // A NewItem at its level of the tree: the folders above it are left first.
    YResult addItem(const RFBAppleFileTransferItem::NewItem& item);
    // To the current file; nothing (and no failure) when no file is open.
    YResult write(const uint8_t* bytes, size_t length);
    // The fraction done, in the container's extended attribute a file manager shows.
    void setProgressAttribute(uint64_t done, uint64_t total);
    // Closes the tree and moves the item to a free name in the local folder; refused before a
    // container exists.
    YResult place(Placement* placement);
    // The container and all in it, read-only folders included.
    void removeContainer();
    void closeFile();
    void closeAllFolders();

private:
    // A folder being filled: its descriptor and the mode it gets when left.
    struct OpenFolder {
        int fd = -1;
        mode_t mode = 0700;
        bool hasMode = false;
    };

    void leaveFolder();

    const void* logContext_;
    std::string serverPath_;
    std::string localFolder_;
    std::string containerPath_;
    std::vector<OpenFolder> folders_;
    int fileFd_ = -1;
    mode_t fileMode_ = 0644;
};
