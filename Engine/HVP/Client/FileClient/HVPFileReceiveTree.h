#pragma once
// The local end of a receive session: rebuilds the agent's tree inside a destination folder.
// Every item is made relative to an open descriptor of the folder being filled (openat with
// O_CREAT, O_EXCL and O_NOFOLLOW, mkdirat, symlinkat), so a name that exists already, a link
// included, fails with -503 and no link made earlier is ever followed. Modes are kept to 0777
// (no setuid, setgid or sticky bit) and applied on the item's own descriptor. A folder keeps
// owner write while it is filled; its mode and dates land when it is left (level up or finish),
// a file's dates when it is complete.
//
// Only the folders nearest the one being filled keep their descriptors open (kOpenFolders), so a
// tree of any depth fits under the process's descriptor limit: a folder whose descriptor was
// closed is opened again through ".." of the folder below it when that is left, and must be the
// very folder made (same device and inode), else leaving fails and nothing more is made there.
// The path of the folder being filled is kept as it changes, so no item costs its depth.
//
// Not thread-safe: the session calls it under the client's mutex.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <sys/types.h>
#include <string>
#include <vector>

class HVPFileReceiveTree {
public:
    HVPFileReceiveTree() = default;
    ~HVPFileReceiveTree();
    HVPFileReceiveTree(const HVPFileReceiveTree&) = delete;
    HVPFileReceiveTree& operator=(const HVPFileReceiveTree&) = delete;

    // Opens the destination folder (given by the user, so a link to it is followed).
    YResult open(const std::string& destination);
    // -5 for a name that is not one component ("", ".", "..", one holding "/" or NUL, one too long);
    // -503 when the name exists; else the errno result of making it.
    YResult createFolder(const YString* name, YDictionary* attributes);
    YResult createLink(const YString* name, const YString* target, const YDictionary* attributes);
    // The file becomes the current one; a previous one is completed.
    YResult createFile(const YString* name, int64_t size, YDictionary* attributes);
    // The file is written under a hidden temporary name in its folder and takes its own name
    // once complete (-503 then when something has taken it meanwhile).
    // Appends to the current file: -506 without one, -4 past its announced size (nothing
    // written), the errno result of a failed write (-509 for a full disk), -6 for a write that
    // took nothing. The file is complete, renamed, and no longer current at its size.
    YResult writeData(const uint8_t* bytes, uint64_t length);
    // Leaves the folder entered last, applying its mode and dates; -8 at the top. The folder left
    // to cannot be opened again (kYResultFileNotFound when it is no longer the one made): that error.
    YResult levelUp();
    // Completes the current file and leaves every folder still entered.
    void finish();
    // Whether anything, a dangling link included, has the name in the folder being filled.
    bool hasItem(const YString* name) const;
    // Closes and deletes a half-written current file.
    void discardCurrentFile();
    // Deletes a half-written current file and closes everything, applying nothing more.
    void abandon();

    // One path component: not empty, not "." or "..", no "/", no NUL, at most NAME_MAX bytes.
    static bool isValidName(const YString* name);
    // The folders entered at most keep their descriptors open, beside the destination's.
    static constexpr size_t kOpenFolders = 32;
    int32_t depth() const { return static_cast<int32_t>(folders_.size()); }
    bool hasCurrentFile() const { return file_ >= 0; }
    // The path of the folder being filled, relative to the destination; "" at the top.
    const std::string& currentFolder() const { return folderPath_; }
    // The current file's path relative to the destination; "" without one.
    std::string currentFilePath() const;
    // The current file's name, its bytes written and its announced size.
    const std::string& currentFileName() const { return fileName_; }
    int64_t currentFileWritten() const { return fileWritten_; }
    int64_t currentFileSize() const { return fileSize_; }

private:
    struct Folder {
        // -1 while it is not among the nearest kOpenFolders.
        int fd = -1;
        std::string name;
        YSmartPtr<YDictionary> attributes;
        dev_t device = 0;
        ino_t inode = 0;
        // The length of the folder path before this folder was entered.
        size_t pathLength = 0;
    };
    int top() const { return folders_.empty() ? root_ : folders_.back().fd; }
    // Opens the folder now on top again through ".." of the one just left (still open).
    YResult reopenTop(int below);
    // Closes the current file and gives it its name; 0, or why it could not (it is then gone).
    YResult completeFile();
    // Opens a new hidden file in the folder being filled: its descriptor, or -1 (errno set).
    int createPartialFile(std::string* name) const;
    void closeAll();

    int root_ = -1;
    std::vector<Folder> folders_;
    std::string folderPath_;
    int file_ = -1;
    std::string fileName_;
    // The hidden name the current file has while it fills.
    std::string partialName_;
    int64_t fileSize_ = 0;
    int64_t fileWritten_ = 0;
    YSmartPtr<YDictionary> fileAttributes_;
};
