#include "Tests/Support/XrdpSessionServer.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TmpForOtherUsers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace halvane::test {

namespace {

constexpr int kXrdpSessionUid = 4242;
constexpr int kXrdpSessionFirstDisplay = 60;

std::string xrdpSessionFileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool xrdpSessionDisplayTaken(int number)
{
    const std::string n = std::to_string(number);
    return access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

// Test programs run side by side and each may start such a server: a display number is only taken
// under an exclusive lock on a file of its own, held while the server runs (the kernel lets it go
// when the test ends, however it ends), so two servers never start on one number and neither
// removes the other's display files. The open file, or -1 when no number is free.
int xrdpSessionReserveDisplay(int* number)
{
    for (int n = kXrdpSessionFirstDisplay; n < 400; ++n) {
        const std::string path = "/tmp/.halvane-xrdp-display-" + std::to_string(n);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && !xrdpSessionDisplayTaken(n)) {
            *number = n;
            return fd;
        }
        close(fd);
    }
    return -1;
}

// True when the path is a socket that refuses connections: its server is gone.
bool xrdpSessionSocketIsStale(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
                         errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// The text's last lines, at most that many.
std::string xrdpSessionTail(const std::string& text, size_t lines)
{
    size_t from = text.size();
    for (size_t seen = 0; from > 0; --from)
        if (text[from - 1] == '\n' && from != text.size() && ++seen == lines) break;
    return text.substr(from);
}

void xrdpSessionWritePicture(const std::string& path, int variant)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << XrdpSessionServer::kPictureWidth << " " << XrdpSessionServer::kPictureHeight << "\n255\n";
    for (int y = 0; y < XrdpSessionServer::kPictureHeight; ++y)
        for (int x = 0; x < XrdpSessionServer::kPictureWidth; ++x) {
            const int cell = x / (40 + 8 * variant) + (y / 30) * 3 + variant;
            const char rgb[3] = {char(cell & 1 ? 255 : 0), char(cell & 2 ? 255 : 0), char(cell & 4 ? 255 : 0)};
            out.write(rgb, 3);
        }
}

} // namespace

XrdpSessionServer::~XrdpSessionServer()
{
    daemon_.stop();
    removeDisplayFiles();
    if (displayReservation_ >= 0) close(displayReservation_);
}

std::vector<std::string> XrdpSessionServer::missing()
{
    std::vector<std::string> missing;
    for (const char* tool : {"xrdp", "xrdp-sesman", "unshare", "openssl", "xwd"})
        if (findTool(tool).empty()) missing.push_back(std::string("tool missing: ") + tool);
    if (access("/usr/lib/xorg/modules/libxorgxrdp.so", R_OK) != 0) missing.push_back("xorgxrdp is not installed");
    if (access("/usr/lib/xorg/Xorg", X_OK) != 0) missing.push_back("Xorg is not installed");
    if (geteuid() != 0) missing.push_back("the test account needs a mount namespace (root)");
    return missing;
}

std::vector<std::string> XrdpSessionServer::fuseMissing()
{
    std::vector<std::string> missing;
    struct stat st {};
    if (stat("/dev/fuse", &st) != 0 || !S_ISCHR(st.st_mode)) missing.push_back("FUSE: no device /dev/fuse");
    if (xrdpSessionFileText("/proc/filesystems").find("\tfuse\n") == std::string::npos)
        missing.push_back("FUSE: the kernel offers no fuse file system");
    // chansrv's libfuse mounts through fuse's setuid helper when the account may not mount.
    const std::string helper = findTool("fusermount");
    struct stat helperStat {};
    if (helper.empty() || stat(helper.c_str(), &helperStat) != 0 || helperStat.st_uid != 0 ||
        !(helperStat.st_mode & S_ISUID))
        missing.push_back("FUSE: no setuid fusermount (fuse3)");
    return missing;
}

std::string XrdpSessionServer::writeAccount(const std::string& home) const
{
    const std::string id = std::to_string(kXrdpSessionUid);
    daemon_.writeFile("passwd", xrdpSessionFileText("/etc/passwd") + kUser + ":x:" + id + ":" + id + ":RDP test:" +
                                    home + ":/bin/sh\n");
    daemon_.writeFile("group", xrdpSessionFileText("/etc/group") + kUser + ":x:" + id + ":\n");
    std::string hash = commandOutput("openssl passwd -6 '" + std::string(kPassword) + "'");
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    if (hash.empty()) return "openssl made no password hash";
    daemon_.writeFile("shadow", xrdpSessionFileText("/etc/shadow") + kUser + ":" + hash + ":19000:0:99999:7:::\n");
    return "";
}

std::string XrdpSessionServer::sesmanIni(int sesmanPort) const
{
    const std::string dir = daemon_.dir();
    std::string extra;
    for (const std::string& argument : xorgArguments)
        extra += "param=" + argument + "\n";
    return "[Globals]\nListenAddress=127.0.0.1\nListenPort=" + std::to_string(sesmanPort) +
           "\nEnableUserWindowManager=false\nUserWindowManager=startwm.sh\nDefaultWindowManager=" + dir +
           "/startwm.sh\nReconnectScript=/bin/true\n"
           "[Security]\nAllowRootLogin=false\nMaxLoginRetry=4\nAlwaysGroupCheck=false\n"
           "[Sessions]\nX11DisplayOffset=" + std::to_string(displayNumber_) +
           "\nMaxSessions=1\nKillDisconnected=false\nDisconnectedTimeLimit=0\nIdleTimeLimit=0\nPolicy=Default\n"
           "[Logging]\nLogFile=" + dir + "/sesman.log\nLogLevel=DEBUG\nEnableSyslog=false\n"
           "[Xorg]\nparam=/usr/lib/xorg/Xorg\nparam=-config\nparam=xrdp/xorg.conf\nparam=-noreset\n"
           "param=-nolisten\nparam=tcp\nparam=-logfile\nparam=" + dir + "/home/xorg.%s.log\n" + extra +
           "[Chansrv]\nFuseMountName=thinclient_drives\nEnableFuseMount=" + (fuseMount ? "true" : "false") + "\n"
           "[ChansrvLogging]\nLogLevel=DEBUG\nEnableSyslog=false\n"
           "[SessionVariables]\nPULSE_SCRIPT=/dev/null\n";
}

std::string XrdpSessionServer::xrdpIni(int port, const std::string& extraGlobals) const
{
    const std::string dir = daemon_.dir();
    // The Xorg section comes first so that the extra lines may open sections of their own.
    return "[Xorg]\nname=Xorg\nlib=libxup.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1\ncode=20\n"
           "[Logging]\nLogFile=" + dir + "/xrdp.log\nLogLevel=DEBUG\nEnableSyslog=false\nEnableConsole=false\n"
           "[Globals]\nini_version=1\nfork=false\nport=tcp://127.0.0.1:" + std::to_string(port) +
           "\ncrypt_level=none\nautorun=Xorg\n" + extraGlobals + "\n";
}

std::string XrdpSessionServer::fuseDeviceCommand() const
{
    // A node of the machine's FUSE device on the namespace's own /run/xrdp, open to everyone,
    // bound over /dev/fuse there only.
    struct stat st {};
    if (!fuseMount || stat("/dev/fuse", &st) != 0) return "";
    return "mknod -m 0666 /run/xrdp/fuse c " + std::to_string(major(st.st_rdev)) + " " +
           std::to_string(minor(st.st_rdev)) + " && mount --bind /run/xrdp/fuse /dev/fuse && ";
}

std::string XrdpSessionServer::start(const std::string& extraGlobals, const std::string& startScript)
{
    const std::string dir = daemon_.dir();
    // The account's processes reach their home, start script and log through the folder.
    chmod(dir.c_str(), 0755);
    const std::string home = this->home();
    mkdir(home.c_str(), 0755);
    daemon_.writeFile("session.log", "");
    if (chown(home.c_str(), kXrdpSessionUid, kXrdpSessionUid) != 0 ||
        chown(sessionLog().c_str(), kXrdpSessionUid, kXrdpSessionUid) != 0)
        return "cannot give the home folder and the session log to the test account";
    const std::string account = writeAccount(home);
    if (!account.empty()) return account;
    // The script first says which display the session has (see onDisplay).
    daemon_.writeFile("startwm.sh", "#!/bin/sh\necho \"display $DISPLAY\" >> '" + sessionLog() + "'\n" + startScript);
    chmod(daemon_.path("startwm.sh").c_str(), 0755);

    if (displayReservation_ < 0) displayReservation_ = xrdpSessionReserveDisplay(&displayNumber_);
    if (displayReservation_ < 0) return "no free X display number from :60 to :399";
    display_ = ":" + std::to_string(displayNumber_);
    const int port = freeLoopbackPort();
    const int sesmanPort = freeLoopbackPort();
    daemon_.writeFile("sesman.ini", sesmanIni(sesmanPort));
    daemon_.writeFile("xrdp.ini", xrdpIni(port, extraGlobals));
    // The display sockets' folder is the machine's, also when the account is shown a /tmp of its
    // own; X servers make it themselves, but then only in that view.
    if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
    std::string command = tmpForOtherUsersCommand();
    for (const char* file : {"passwd", "shadow", "group"})
        command += "mount --bind '" + dir + "/" + file + "' /etc/" + file + " && ";
    // /run/xrdp is made by the package's service at its start; a machine that never ran it has none
    // to mount the namespace's own over.
    command += "mount --bind '" + dir + "/sesman.ini' /etc/xrdp/sesman.ini && mkdir -p /run/xrdp && "
               "mount -t tmpfs -o mode=0755 tmpfs /run/xrdp && "
               "mkdir -m 3777 /run/xrdp/sockdir && " + fuseDeviceCommand();
    command += "{ cd '" + home + "' && xrdp-sesman --nodaemon --config '" + dir + "/sesman.ini' & } && xrdp --nodaemon --config '" +
               dir + "/xrdp.ini'";
    // sesman writes the display's cookie file (".Xauthority") into its own working folder, which
    // must be the account's home.
    // The shell is the namespace's first process; unshare kills it when it is stopped itself.
    const std::string started = daemon_.start(
        {"unshare", "-m", "-p", "-f", "--kill-child", "--mount-proc", "--propagation", "private", "sh", "-c", command},
        port);
    // xrdp may listen before sesman does, and a client logging in before then gets xrdp's login
    // window instead of a session.
    // sesman takes its loopback address as the IPv6 one.
    return started.empty() ? daemon_.waitForPort(sesmanPort, 30.0, "::1") : started;
}

std::string XrdpSessionServer::picturesScript() const
{
    const std::string home = this->home(), log = sessionLog();
    mkdir(home.c_str(), 0755);
    xrdpSessionWritePicture(home + "/first.ppm", 0);
    xrdpSessionWritePicture(home + "/second.ppm", 1);
    // display exits with 1 even when it has set the root window's picture.
    return "display -window root '" + home + "/first.ppm'; echo 'shown 1' >> '" + log + "'\n" +
           "while [ ! -e '" + home + "/next' ]; do sleep 0.1; done\n" + "display -window root '" + home +
           "/second.ppm'; echo 'shown 2' >> '" + log + "'\nexec sleep 3600\n";
}

void XrdpSessionServer::showSecondPicture() const
{
    std::ofstream(home() + "/next") << "\n";
}

std::string XrdpSessionServer::report() const
{
    const std::string session = daemon_.readFile("session.log");
    std::string text = "\n--- session.log (the start script " +
                       std::string(session.find("display ") == std::string::npos ? "has not run" : "ran") +
                       "):\n" + xrdpSessionTail(session, 20);
    for (const char* name : {"sesman.log", "xrdp.log", "output.log"})
        text += std::string("\n--- ") + name + ":\n" + xrdpSessionTail(daemon_.readFile(name), 40);
    // Xorg names its log after the display it runs on (sesman's -logfile is xorg.%s.log).
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("xorg.", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
            text += "\n--- home/" + name + ":\n" + xrdpSessionTail(daemon_.readFile("home/" + name), 30);
    }
    return text;
}

std::string XrdpSessionServer::onDisplay(const std::string& command) const
{
    // sesman takes the first free display from the one chosen, which another test's X server may
    // have taken meanwhile: the display the start script announced is the one it runs on.
    return commandOutput("timeout 20 env DISPLAY=" + sessionDisplay() + " XAUTHORITY='" + home() +
                                    "/.Xauthority' " + command);
}

std::string XrdpSessionServer::announcedDisplay(bool loggedInIsEnough) const
{
    // The start script says it first thing, once the X server is up; xrdp logs it as soon as
    // sesman has logged the account in ("login successful for user U on display N"), which is
    // before the X server runs.
    for (const auto& [file, marker] : {std::pair<const char*, const char*>{"session.log", "display :"},
                                       std::pair<const char*, const char*>{"xrdp.log", " on display "}}) {
        if (!loggedInIsEnough && std::strcmp(file, "xrdp.log") == 0) break;
        const std::string log = daemon_.readFile(file);
        const size_t at = log.find(marker);
        if (at == std::string::npos) continue;
        const size_t digits = at + std::strlen(marker);
        const size_t end = log.find_first_not_of("0123456789", digits);
        if (end != std::string::npos && end > digits) return ":" + log.substr(digits, end - digits);
    }
    return "";
}

std::string XrdpSessionServer::sessionDisplay() const
{
    // Commands on the display come after the login, but the session may show xrdp's own screen
    // for a while before its X server is up: the start script's word is waited for, with a bound.
    std::string display;
    daemon_.waitForContent("session.log", [&](const std::string&) { return !(display = announcedDisplay(false)).empty(); },
                           30.0);
    if (display.empty()) display = announcedDisplay(true);
    return display.empty() ? display_ : display;
}

RGBImage XrdpSessionServer::screenshot() const
{
    const std::string bytes = onDisplay("xwd -root -silent");
    RGBImage image;
    if (!readXwd(std::vector<uint8_t>(bytes.begin(), bytes.end()), &image)) image = RGBImage();
    return image;
}

std::string XrdpSessionServer::soundOutputSocket() const
{
    // chansrv's sockets lie in the namespace's own /run/xrdp, reached through the root of its
    // first process.
    return "/proc/" + std::to_string(daemon_.pid()) + "/root/run/xrdp/sockdir/xrdp_chansrv_audio_out_socket_" +
           sessionDisplay().substr(1);
}

void XrdpSessionServer::removeDisplayFiles() const
{
    // A display whose server was killed with its namespace leaves its lock and socket. Another X
    // server may have taken the number chosen meanwhile (an Xvfb of another test, or another
    // session that sesman moved up): the display the session announced was its own; without an
    // announcement, the files of the one chosen are removed only when nothing answers there.
    if (displayNumber_ < 0) return;
    const std::string announced = announcedDisplay(true);
    const std::string n = announced.empty() ? std::to_string(displayNumber_) : announced.substr(1);
    const std::string socketPath = "/tmp/.X11-unix/X" + n;
    if (announced.empty() && !xrdpSessionSocketIsStale(socketPath)) return;
    unlink(("/tmp/.X" + n + "-lock").c_str());
    unlink(socketPath.c_str());
}

} // namespace halvane::test
