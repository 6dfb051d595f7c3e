#pragma once
// The private folders that hold copies fetched from the remote computer to be previewed or
// opened: one per connection, made new (mode 0700, a random name) under $XDG_RUNTIME_DIR when set,
// else under the temporary folder, and one per task inside it (mode 0700), each through
// YPrivateFolder: a connection folder that is a link, not the user's or open to others takes no
// task and is not removed. Nothing falls back to a
// shared folder: when a private folder cannot be made the caller's task fails with the error.
// Remote names are joined into local paths only when they are one plain component.

#include "RizuDuvadudova/YTypes.h"

#include <string>
#include <vector>

class HVFXTemporaryFolders {
public:
    HVFXTemporaryFolders() = delete;

    // "HVFT_<serverUid>_XXXXXX" made in the base folder (empty: $XDG_RUNTIME_DIR, else the
    // temporary folder). Characters of the id other than letters, digits, "-", "." and "_" become
    // "_". 0 with the path, or the failure's code.
    static YResult makeConnectionFolder(const std::string& serverUid, const std::string& base, std::string* path);
    // A new private folder inside the connection folder for one task.
    static YResult makeTaskFolder(const std::string& connectionFolder, std::string* path);
    // Removes a connection folder ("HVFT_...", private, the user's) with everything in it; links
    // inside are removed, never followed; anything else is refused.
    static YResult removeFolder(const std::string& folder);
    // Not empty, not "." or "..", no "/" and no NUL.
    static bool isPlainComponent(const std::string& name);
    // The folder joined with each plain name; the others are left out and named in `skipped`.
    static std::vector<std::string> localPaths(const std::string& folder, const std::vector<std::string>& names,
                                               std::vector<std::string>* skipped);
    // Clears the execute bits of a fetched copy.
    static YResult dropExecuteBits(const std::string& path);
};
