/*
 * Makes and removes the private folders for fetched copies, and settles which remote names may
 * become paths inside them. A connection folder comes first; its path is then the input for making
 * task folders and, at the end, for removing the tree. No state is kept between calls:
 * makeTaskFolder and removeFolder judge the folder again from the path they are given. The folder
 * calls of YPrivateFolder answer with an errno value, 0 for success, which is turned into a
 * YResult here.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTemporaryFolders.h"

#include "RizuDuvadudova/YPrivateFolder.h"
#include "RizuDuvadudova/YResult.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Expects a real failure: 0 would land in the default case and come out as an I/O error, so
// callers test for nonzero first.
YResult resultOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return kYResultFileAccessDenied;
    case ENOENT:
    case ENOTDIR: return kYResultFileNotFound;
    case ENOSPC: return kYResultFileNoSpace;
    case EROFS: return kYResultFileReadOnlyFS;
    case EEXIST: return kYResultFileExists;
    default: return kYResultFileIOError;
    }
}

std::string baseFolder(const std::string& base)
{
    // The order is the caller's base, then the runtime folder, then the temporary one. Whether the
    // chosen folder exists is not checked here, so a missing one makes the later creation fail
    // instead of moving on to the next choice.
    if (!base.empty()) return base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is passed over, since it would depend on the current directory.
    if (runtime && runtime[0] == '/') return runtime;
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temporary.string();
}

const char* const kConnectionPrefix = "HVFT_";
const char* const kTaskPrefix = "task_";

} // namespace

YResult HVFXTemporaryFolders::makeConnectionFolder(const std::string& serverUid, const std::string& base,
                                                   std::string* path)
{
    std::string id;
    for (char c : serverUid) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_';
        // Dots stay, but with every "/" replaced the id remains one component: "srv/../1" becomes
        // "srv_.._1".
        id += plain ? c : '_';
    }
    YPrivateFolder folder;
    if (const int error = YPrivateFolder::makeUnique(baseFolder(base), kConnectionPrefix + id + "_", &folder))
        return resultOfErrno(error);
    *path = folder.path();
    return kYResultOK;
}

YResult HVFXTemporaryFolders::makeTaskFolder(const std::string& connectionFolder, std::string* path)
{
    const size_t slash = connectionFolder.rfind('/');
    // Refuses a bare name and a folder directly under "/", whose parent part would be an empty
    // string.
    if (slash == std::string::npos || slash == 0) return kYResultInvalidArguments;
    const std::string name = connectionFolder.substr(slash + 1);
    // A trailing slash fails here too: "/run/HVFT_a/" leaves an empty name.
    if (name.rfind(kConnectionPrefix, 0) != 0) return kYResultInvalidArguments;
    // The connection folder as it is now: the user's own and private, or no task goes there.
    YPrivateFolder connection;
    if (const int error = YPrivateFolder::open(connectionFolder.substr(0, slash), {name}, &connection))
        return resultOfErrno(error);
    YPrivateFolder task;
    if (const int error = connection.makeUniqueChild(kTaskPrefix, &task)) return resultOfErrno(error);
    *path = task.path();
    return kYResultOK;
}

YResult HVFXTemporaryFolders::removeFolder(const std::string& folder)
{
    if (folder.empty()) return kYResultInvalidArguments;
    const int error = YPrivateFolder::removePrivate(folder, kConnectionPrefix);
    // EINVAL is picked out first because resultOfErrno would report it as an I/O error.
    return error == EINVAL ? kYResultInvalidArguments : error ? resultOfErrno(error) : kYResultOK;
}

bool HVFXTemporaryFolders::isPlainComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // A NUL would cut the path short once it is passed on as a C string. Names that merely begin
    // with dots, such as "..hidden", are accepted.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::string> HVFXTemporaryFolders::localPaths(const std::string& folder,
                                                          const std::vector<std::string>& names,
                                                          std::vector<std::string>* skipped)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        // Order is kept, but a skipped name leaves no gap, so positions in the result need not
        // match those in `names`. `skipped` may be null and is appended to, not cleared.
        if (isPlainComponent(name)) paths.push_back(folder + "/" + name);
        else if (skipped) skipped->push_back(name);
    }
    return paths;
}

YResult HVFXTemporaryFolders::dropExecuteBits(const std::string& path)
{
    struct stat status {};
    // lstat looks at the link itself, so a symbolic link counts as not regular and is left alone
    // with success, as is a folder.
    if (::lstat(path.c_str(), &status) != 0) return resultOfErrno(errno);
    if (!S_ISREG(status.st_mode)) return kYResultOK;
    // The mask keeps read and write bits alone: 0755 becomes 0644. Set-user-ID, set-group-ID and
    // sticky bits go as well.
    if (::chmod(path.c_str(), status.st_mode & 0666) != 0)
        return resultOfErrno(errno);
    return kYResultOK;
}
