#pragma once
// xrdp with xrdp-sesman starting real X sessions (Xorg with xorgxrdp) for a test account. Both run
// in a mount and PID namespace of their own that shows them copies of passwd, shadow and group with
// the account added, the test's sesman.ini in place of the system's (xrdp reads the sesman port
// from there), a private /run/xrdp for their sockets and pid files and, where the machine's /tmp is
// closed to other users, a /tmp the account may pass through to its folder, so nothing of the
// machine's accounts or configuration changes. Whatever the account's session reads must be in
// the server's folder (the source tree may lie in a folder closed to it). The namespace's first process ends with the server, and the
// whole session with it.

#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <string>
#include <vector>

namespace halvane::test {

class XrdpSessionServer {
public:
    static constexpr const char* kUser = "rdptest";
    static constexpr const char* kPassword = "Sesame-42-not-secret";

    XrdpSessionServer() : daemon_("xrdp-session") {}
    ~XrdpSessionServer();
    XrdpSessionServer(const XrdpSessionServer&) = delete;
    XrdpSessionServer& operator=(const XrdpSessionServer&) = delete;

    // What the machine lacks to run such a server (programs, xorgxrdp, root for the namespace);
    // empty when nothing.
    static std::vector<std::string> missing();

    // Starts xrdp on a free loopback port with the extra lines at the end of its ini's [Globals]
    // (further sections may follow them), offering one Xorg session whose start script (run by
    // sh as the test account) is the text given. Empty when it runs; else why not.
    std::string start(const std::string& extraGlobals, const std::string& startScript);
    // Further arguments of the session's X server, set before start ("-retro": the root window
    // shows the classic black and white weave from the server's start, not plain black).
    std::vector<std::string> xorgArguments;
    // Set before start: chansrv shows the client's drives under the account's ~/thinclient_drives
    // through FUSE. The account gets a /dev/fuse of the namespace's own that it may open; the
    // machine's keeps its mode.
    bool fuseMount = false;
    // What the machine lacks for such a mount (the FUSE device, a setuid fusermount); empty when
    // nothing.
    static std::vector<std::string> fuseMissing();
    int port() const { return daemon_.port(); }
    TestDaemon& daemon() { return daemon_; }

    // The session's display (":N"); the account's home folder (the start script's $HOME); a file
    // of the server's folder the account may append to, "session.log" for waitForText.
    const std::string& display() const { return display_; }
    // The display the session runs on (":N"), once its start script has said so (waited for, with
    // a bound); the one chosen when it has not.
    std::string sessionDisplay() const;
    std::string home() const { return daemon_.path("home"); }
    std::string sessionLog() const { return daemon_.path("session.log"); }

    // Two pictures of kPictureWidth × kPictureHeight in saturated colours (each channel 0 or 255,
    // so that 16 bits a pixel hold them exactly) written to the home folder, and a start script
    // that shows the first on the root window, the second once showSecondPicture() is called,
    // writing "shown 1" and "shown 2" to the session log after each.
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;
    std::string picturesScript() const;
    void showSecondPicture() const;

    // What the server's side knows, for the message of a failed wait on the session: whether the
    // start script ran (the session log), and the ends of sesman's log (the X server's start and
    // the window manager's), the session's X server's log, xrdp's log and the servers' output.
    std::string report() const;

    // A shell command run on the session's display (bounded by a time-out), its standard output.
    std::string onDisplay(const std::string& command) const;
    // The display's root window as xwd has it; empty when it cannot be read.
    RGBImage screenshot() const;
    // The socket on which the session's chansrv takes the sound it sends on "rdpsnd" (what
    // xrdp's PulseAudio sink writes to), as the machine outside the namespace reaches it.
    std::string soundOutputSocket() const;

private:
    std::string writeAccount(const std::string& home) const;
    std::string sesmanIni(int sesmanPort) const;
    std::string xrdpIni(int port, const std::string& extraGlobals) const;
    std::string fuseDeviceCommand() const;
    void removeDisplayFiles() const;
    // The display the start script announced, or also the one xrdp logged at the login (empty
    // before either).
    std::string announcedDisplay(bool loggedInIsEnough) const;

    TestDaemon daemon_;
    std::string display_;
    int displayNumber_ = -1;
    int displayReservation_ = -1;
};

} // namespace halvane::test
