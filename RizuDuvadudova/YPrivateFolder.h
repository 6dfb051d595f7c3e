#pragma once
// A folder private to the user, held by its descriptor. Each folder of the program's own on the way
// is opened without following a link (O_NOFOLLOW|O_DIRECTORY) and taken only when this user owns
// it and nobody else may write there; the last one must also be closed to group and others. What
// happens inside goes through the descriptor (openat, mkdirat, fstatat, unlinkat), so a link or
// another folder put in a checked folder's place later changes nothing. Removal takes only the
// program's own entries: those whose names begin with a prefix the program gives them.
// The results are errno values: 0, ELOOP for a link, ENOTDIR, EPERM for a folder of another user
// or open to others, EINVAL for a name that is no single component or not the program's own.

#include <string>
#include <sys/stat.h>
#include <vector>

class YPrivateFolder {
public:
    // The characters a made name adds to its prefix.
    static constexpr int kUniqueLength = 6;

    YPrivateFolder() = default;
    ~YPrivateFolder();
    YPrivateFolder(YPrivateFolder&& other) noexcept;
    YPrivateFolder& operator=(YPrivateFolder&& other) noexcept;
    YPrivateFolder(const YPrivateFolder&) = delete;
    YPrivateFolder& operator=(const YPrivateFolder&) = delete;

    // The folder `names` leads to from `base` (the user's own folder, taken as it is, links and
    // all), each missing one made 0700 on the way.
    static int open(const std::string& base, const std::vector<std::string>& names, YPrivateFolder* folder);
    // A new folder "<prefix>" and kUniqueLength random characters, 0700, in the folder at `base`
    // (taken as it is: a shared temporary folder too, where nobody can take a name made new).
    static int makeUnique(const std::string& base, const std::string& prefix, YPrivateFolder* folder);
    // Removes the folder at `path` with all inside it (links removed, never followed) when its name
    // begins with `ownPrefix` and it is a private folder of this user.
    static int removePrivate(const std::string& path, const std::string& ownPrefix);
    // Not empty, not "." or "..", no "/".
    static bool isPlainName(const std::string& name);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // A new private folder inside, as makeUnique.
    int makeUniqueChild(const std::string& prefix, YPrivateFolder* child) const;
    // The names inside that begin with the prefix.
    std::vector<std::string> entryNames(const std::string& prefix) const;
    // The status of an entry inside, a link's own.
    bool entryStatus(const std::string& name, struct stat* status) const;
    // Removes an entry inside and everything in it, links removed and never followed; EINVAL unless
    // its name begins with `ownPrefix`.
    int removeEntry(const std::string& name, const std::string& ownPrefix) const;

private:
    YPrivateFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void close();

    int fd_ = -1;
    std::string path_;
};
