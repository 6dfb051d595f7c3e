#pragma once
// Test servers that run something as a test account (sshd checking the account's keys, an xrdp
// session) keep that account's files in a folder of their own under /tmp, opened to it (0755). The
// account reaches them only if it may pass through /tmp too, and a machine may have /tmp closed
// (0700) where Debian's is 1777. The servers run in a mount namespace of their own, so there the
// command below shows the account a /tmp of its own at 1777 instead: a tmpfs with every entry the
// machine's /tmp holds at that moment bound into it from the real one (what the server and the
// account write into those entries, the test sees), while what lands directly in the view's /tmp
// (an X server's lock file) stays in the namespace. The machine's /tmp keeps its mode.

#include <sys/stat.h>

#include <string>

namespace halvane::test {

// The start of a shell command run as root first thing in a fresh mount namespace with private
// propagation ("... && " follows it): nothing when /tmp is open to other users, else the view
// above. The entries are bound by relative names from the covered /tmp (the shell's working
// folder), with `mount -c` so that mount keeps them relative rather than resolving them to /tmp
// again, which would be the view's own empty entry.
inline std::string tmpForOtherUsersCommand()
{
    struct stat st {};
    if (stat("/tmp", &st) != 0 || (st.st_mode & S_IXOTH)) return "";
    return "cd /tmp && mount -t tmpfs -o mode=1777 halvane-tmp /tmp && "
           "for e in * .[!.]* ..?*; do "
           "if [ -L \"$e\" ]; then cp -P \"$e\" \"/tmp/$e\"; "
           "elif [ -d \"$e\" ]; then mkdir \"/tmp/$e\" && mount -c --bind \"$e\" \"/tmp/$e\"; "
           "elif [ -e \"$e\" ]; then : > \"/tmp/$e\" && mount -c --bind \"$e\" \"/tmp/$e\"; fi; "
           "done; cd / && ";
}

} // namespace halvane::test
