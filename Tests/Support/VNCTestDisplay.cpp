/*
 * Brings up an X display, with or without a VNC server on it, and drives it with command-line X
 * tools so tests can compare pixels. Starting runs in stages that share state: a display number is
 * learned first or last depending on the server, stored in display_, and then handed to later
 * commands through DISPLAY. Programs forked here are kept in processes_ in start order, while the
 * VNC server sits apart in server_, and stopping unwinds both. Drawing goes through files in
 * folder_ that the tools read, and checking goes the other way, from a root window dump through
 * the XWD reader into RGB.
 */
#include "Tests/Support/VNCTestDisplay.h"

#include "Tests/Support/ExternalTool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvane::test {

namespace {

// Seconds allowed for one wait, not for the whole start: Xvnc can use it once for its port and
// again for its display number, and x11vnc once for Xvfb and again for itself.
constexpr double kStartBound = 20.0;

uint32_t readU32(const uint8_t* p, bool bigEndian)
{
    if (bigEndian) return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// The value of a channel mask scaled to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask)
{
    // A zero mask must leave here, because __builtin_ctz is undefined for 0 and max would be a
    // zero divisor.
    if (mask == 0) return 0;
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    // Scaling by the mask's own maximum makes a full channel exactly 255 at any depth. With mask
    // 0xf800 and pixel 0x8410 the shift is 11, max is 31 and the value 16, giving 16 * 255 / 31 =
    // 131.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

// Wraps the text in single quotes, where the shell expands nothing. A quote inside closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Waits for the process to end, at most `seconds`; true when it was reaped.
bool reap(pid_t pid, double seconds)
{
    // waitpid has no time-out, so the wait is done by polling a pidfd, which turns readable when
    // the process exits. The WNOHANG call below then collects the status without blocking, and
    // returns 0 (so false) if the process is still running.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(seconds * 1000));
        ::close(pidfd);
    }
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// SIGTERM, then SIGKILL for a process that has not ended 5 s later.
void terminate(pid_t pid)
{
    ::kill(pid, SIGTERM);
    // The pid must be a child not yet reaped. One that has already exited stays a zombie until
    // this call, so the signals above cannot reach an unrelated process that was given the same
    // number.
    if (!reap(pid, 5.0)) {
        ::kill(pid, SIGKILL);
        reap(pid, 5.0);
    }
}

constexpr const char* kColours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00",
                                    "#00ffff", "#ff00ff", "#ffffff", "#000000"};

} // namespace

// Validates the header completely before touching *out, so a rejected dump leaves the picture as
// it was. The pixel loop does no checks of its own and relies on the size tests made first.
bool readXwd(const std::vector<uint8_t>& bytes, RGBImage* out)
{
    constexpr size_t kFields = 25;
    if (bytes.size() < kFields * 4) return false;
    uint32_t field[kFields];
    // The header words are read big-endian whatever the dump's byteOrder field says; that field
    // applies to the pixels only.
    for (size_t i = 0; i < kFields; ++i)
        field[i] = readU32(&bytes[i * 4], true);
    uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
    uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
    uint32_t visualClass = field[13], redMask = field[14], greenMask = field[15], blueMask = field[16];
    uint32_t colours = field[19];
    // ZPixmap of a TrueColor (4) or DirectColor (5) visual only.
    if (format != 2 || (visualClass != 4 && visualClass != 5)) return false;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    // The colour map, 12 bytes an entry, lies between the header and the pixels and has to be
    // skipped. The sum is made in 64 bits so that large header values cannot wrap around and pass
    // the size test below.
    uint64_t offset = uint64_t(headerSize) + uint64_t(colours) * 12;
    uint64_t bytesPerPixel = bitsPerPixel / 8;
    // Rows may be padded, so bytesPerLine can exceed the pixel bytes but not fall short of them.
    // It is also the stride used to find each row.
    if (bytesPerLine < width * bytesPerPixel) return false;
    if (offset + uint64_t(bytesPerLine) * height > bytes.size()) return false;
    out->width = width;
    out->height = height;
    out->rgb.assign(size_t(width) * height * 3, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &bytes[offset + uint64_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (uint64_t b = 0; b < bytesPerPixel; ++b) {
                // Byte order 0 means the least significant byte comes first. For 24 bits, the
                // bytes 10 20 30 (hex) become 0x302010 with order 0 and 0x102030 otherwise.
                uint64_t shift = byteOrder == 0 ? b * 8 : (bytesPerPixel - 1 - b) * 8;
                pixel |= uint32_t(p[b]) << shift;
            }
            uint8_t* target = &out->rgb[(size_t(y) * width + x) * 3];
            target[0] = channel(pixel, redMask);
            target[1] = channel(pixel, greenMask);
            target[2] = channel(pixel, blueMask);
        }
    }
    return true;
}

VNCTestDisplay::VNCTestDisplay()
{
    char pattern[] = "/tmp/halvane-vnc-XXXXXX";
    // On failure folder_ stays empty, and start turns that into an error, since a constructor has
    // no result to return.
    if (::mkdtemp(pattern)) folder_ = pattern;
}

VNCTestDisplay::~VNCTestDisplay()
{
    // The processes have to end before the folder goes, because their logs and input files are in
    // it.
    stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::vector<std::string> VNCTestDisplay::missingTools(Server server)
{
    std::vector<std::string> tools = {"xwd", "import", "xsetroot", "xdotool", "xlogo"};
    if (server == Server::None) {
        tools.push_back("Xvfb");
    } else if (server == Server::X11vnc) {
        tools.push_back("Xvfb");
        tools.push_back("x11vnc");
    } else {
        tools.push_back("Xvnc");
        tools.push_back("vncpasswd");
    }
    std::vector<std::string> missing;
    for (const std::string& tool : tools) {
        if (findTool(tool).empty()) missing.push_back(tool);
    }
    return missing;
}

// Forks and executes one program with its standard error appended to a log named after it. A
// readyDescriptor of 0 or more is duplicated to readyTarget in the child; -1 means none. The
// argument list must not be empty, as its first entry names both program and log.
pid_t VNCTestDisplay::launch(const std::vector<std::string>& arguments, int readyDescriptor, int readyTarget)
{
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        // The inherited DISPLAY is dropped even when there is no new one yet, so a program started
        // before display_ is known cannot end up on the developer's own screen.
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment.push_back(*entry);
    }
    if (!display_.empty()) environment.push_back("DISPLAY=" + display_);
    std::vector<char*> envp;
    // Pointers are taken only after the list is complete: a later push_back could move the strings
    // and leave them dangling.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string logPath = folder_ + "/" + std::filesystem::path(arguments[0]).filename().string() + ".log";
    pid_t parent = ::getpid();

    pid_t pid = ::fork();
    // The parent gets the pid, or -1 when fork failed. A program that cannot be executed is not
    // noticed here; the child just exits with 127.
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, the death signal would never come, so the child
    // checks that it still has the same parent.
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(log >= 0 ? log : null, 2);
    // The duplicate does not inherit close-on-exec, so the program sees the pipe at readyTarget
    // while the original ends close at exec.
    if (readyDescriptor >= 0) ::dup2(readyDescriptor, readyTarget);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// Returns the first complete line that starts with the prefix; an empty prefix accepts the first
// line whatever it holds. End of file or a read error gives false at once. Bytes read past the
// matching line are discarded with the local buffer, so a second wait on the same descriptor could
// miss them.
bool VNCTestDisplay::waitForLine(int descriptor, const std::string& prefix, double seconds, std::string* line)
{
    std::string pending;
    int64_t remaining = static_cast<int64_t>(seconds * 1000);
    while (remaining > 0) {
        pollfd entry{descriptor, POLLIN, 0};
        int64_t before = 0;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        before = now.tv_sec * 1000 + now.tv_nsec / 1000000;
        if (::poll(&entry, 1, static_cast<int>(remaining)) <= 0) return false;
        char buffer[512];
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string candidate = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (candidate.compare(0, prefix.size(), prefix) == 0) {
                if (line) *line = candidate;
                return true;
            }
        }
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Each round takes its own duration off the budget, so output arriving in small pieces
        // cannot stretch the wait beyond the limit.
        remaining -= now.tv_sec * 1000 + now.tv_nsec / 1000000 - before;
    }
    return false;
}

std::string VNCTestDisplay::passwordFile(const Options& options)
{
    std::string path = folder_ + "/passwd";
    std::string command =
        options.server == Server::X11vnc
            ? "x11vnc -storepasswd " + shellQuote(options.password) + " " + path + " >/dev/null 2>&1"
            : "printf '%s\\n' " + shellQuote(options.password) + " | vncpasswd -f > " + path + " 2>/dev/null";
    // The exit status alone is not enough: the shell creates the file for the redirection before
    // vncpasswd has written anything, so an empty file also counts as failure.
    if (run(command) != 0 || !std::filesystem::exists(path) || std::filesystem::file_size(path) == 0)
        return {};
    return path;
}

// Picks the port before any server runs, then hands over to the start function of the chosen kind,
// which sets display_.
bool VNCTestDisplay::start(const Options& options)
{
    if (folder_.empty()) {
        error_ = "no temporary folder";
        return false;
    }
    port_ = options.port > 0 ? options.port : freeLoopbackPort();
    if (port_ == 0) {
        error_ = "no free port";
        return false;
    }
    bool started = options.server == Server::None     ? startXvfb(options)
                 : options.server == Server::X11vnc ? startX11vnc(options)
                                                    : startXvnc(options);
    // A start can fail halfway, for instance with Xvfb up and x11vnc not. Stopping here ends what
    // did come up, and error_ keeps its reason.
    if (!started) stop();
    return started;
}

bool VNCTestDisplay::startXvfb(const Options& options)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // With -displayfd the server chooses a free display number itself and writes it to descriptor
    // 3, so displays running side by side do not compete for a fixed number.
    pid_t pid = launch({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                       ready[1], 3);
    ::close(ready[1]);
    // Recorded before the wait, so that stop also ends an Xvfb that never reported. Being first in
    // the list also makes it the last to be ended.
    if (pid > 0) processes_.push_back(pid);
    std::string line;
    // The parent's copy of the write end is closed by now. Otherwise an Xvfb that exits early
    // would give no end of file, and the wait would run its full time.
    bool ok = pid > 0 && waitForLine(ready[0], "", kStartBound, &line) && !line.empty();
    ::close(ready[0]);
    if (!ok) {
        error_ = "Xvfb did not start";
        return false;
    }
    display_ = ":" + line;
    return true;
}

bool VNCTestDisplay::startX11vnc(const Options& options)
{
    // The display comes first because x11vnc serves an existing screen and needs its number on the
    // command line.
    if (!startXvfb(options)) return false;
    std::vector<std::string> arguments = {"x11vnc", "-display", display_, "-rfbport", std::to_string(port_),
                                          "-localhost", "-forever", "-shared", "-nocmds", "-noipv6",
                                          // The cursor stays out of the picture compared with the screen.
                                          "-nocursor"};
    if (options.password.empty()) {
        arguments.push_back("-nopw");
    } else {
        std::string path = passwordFile(options);
        if (path.empty()) {
            error_ = "x11vnc -storepasswd failed";
            return false;
        }
        arguments.push_back("-rfbauth");
        arguments.push_back(path);
    }
    if (options.rfb33) {
        arguments.push_back("-rfbversion");
        arguments.push_back("3.3");
    }
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    server_ = std::make_unique<TestDaemon>("x11vnc");
    std::string failure = server_->start(arguments, port_, kStartBound);
    if (!failure.empty()) error_ = "x11vnc did not start: " + failure;
    return failure.empty();
}

bool VNCTestDisplay::startXvnc(const Options& options)
{
    std::string geometry = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::vector<std::string> arguments = {
        "Xvnc",     "-displayfd",          "1",          "-geometry", geometry, "-depth",        "24",
        "-rfbport", std::to_string(port_), "-localhost", "-nolisten", "tcp",    "-AlwaysShared", "-noreset"};
    if (options.password.empty()) {
        arguments.insert(arguments.end(), {"-SecurityTypes", "None"});
    } else {
        std::string path = passwordFile(options);
        if (path.empty()) {
            error_ = "vncpasswd failed";
            return false;
        }
        arguments.insert(arguments.end(), {"-SecurityTypes", "VncAuth", "-PasswordFile", path});
    }
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    server_ = std::make_unique<TestDaemon>("Xvnc");
    std::string failure = server_->start(arguments, port_, kStartBound);
    if (!failure.empty()) {
        error_ = "Xvnc did not start: " + failure;
        return false;
    }
    // The display number comes on standard output (-displayfd 1) once the server is up.
    std::string number;
    // Looks for a line of digits only, since the log can hold messages as well. A last line
    // without its newline is not taken yet: "1" might be the start of "12". From "starting\n12\n"
    // it takes 12, and display_ becomes ":12".
    auto found = [&number](const std::string& log) {
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) break;
            std::string line = log.substr(start, end - start);
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                number = line;
                return true;
            }
            start = end + 1;
        }
        return false;
    };
    if (!server_->waitForContent("output.log", found, kStartBound)) {
        error_ = "Xvnc gave no display number";
        return false;
    }
    display_ = ":" + number;
    return true;
}

std::string VNCTestDisplay::serverOutput() const
{
    return server_ ? server_->output() : std::string();
}

// Can be called repeatedly: with server_ reset and the list empty it does nothing, which the
// destructor relies on after an explicit stop. The folder stays, so the object can be started
// again.
void VNCTestDisplay::stop()
{
    // The VNC server first, then the clients (newest first), the display last.
    if (server_) server_->stop();
    server_.reset();
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) terminate(*it);
    processes_.clear();
}

int VNCTestDisplay::run(const std::string& command, double seconds, std::string* output)
{
    // timeout gets whole seconds, the fraction being cut off, and treats 0 as no limit, so
    // `seconds` should be at least 1. The command is quoted as one argument, which lets it hold
    // pipes and redirections of its own.
    std::string line = "DISPLAY=" + display_ + " timeout -k 2 " + std::to_string(static_cast<int>(seconds)) +
                       " sh -c " + shellQuote(command);
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return -1;
    // Read until the end or the deadline: a program that went into the background (xclip) may
    // keep the pipe open long after the command itself ended.
    std::string collected;
    char buffer[65536];
    int descriptor = ::fileno(pipe);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The 3 extra seconds let timeout act first. With 20 s it sends SIGTERM at 20 and SIGKILL
        // at 22, and reading gives up at 23.
        double left =
            seconds + 3 - (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9);
        pollfd entry{descriptor, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left * 1000)) <= 0) break;
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) break;
        collected.append(buffer, static_cast<size_t>(got));
    }
    // Waits for the shell popen started, not for programs it left in the background. The status is
    // the command's own, or 124 when timeout had to end it.
    int status = ::pclose(pipe);
    if (output) *output = std::move(collected);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True means the fork worked, not that the program is running or has a window yet; callers that
// need a window have to wait for it, as openWindow does.
bool VNCTestDisplay::spawn(const std::vector<std::string>& arguments, pid_t* pid)
{
    pid_t started = launch(arguments, -1, -1);
    if (started <= 0) return false;
    processes_.push_back(started);
    if (pid) *pid = started;
    return true;
}

void VNCTestDisplay::end(pid_t pid)
{
    auto it = std::find(processes_.begin(), processes_.end(), pid);
    if (it == processes_.end()) return;
    // Taken off the list before it is reaped, so a later stop does not signal a pid that may by
    // then belong to another process. Pids not on the list are ignored.
    processes_.erase(it);
    terminate(pid);
}

bool VNCTestDisplay::drawPattern(int32_t variant)
{
    // Widths run over 7, 11, 15, 19, 23 and heights over 5, 11, 17; variant 1 gives 11 x 11. The
    // variant must not be negative, as it also indexes the colours. Size, bits and colours
    // together repeat after 120 variants.
    int32_t width = 7 + (variant % 5) * 4, height = 5 + (variant % 3) * 6;
    std::string path = folder_ + "/pattern" + std::to_string(variant) + ".xbm";
    std::ofstream file(path);
    file << "#define p_width " << width << "\n#define p_height " << height
         << "\nstatic unsigned char p_bits[] = {\n";
    int32_t rowBytes = (width + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t b = 0; b < rowBytes; ++b) {
            uint32_t bits = 0;
            // XBM keeps the leftmost pixel in the lowest bit and pads rows to whole bytes, so bits
            // past the width stay 0. For variant 0 the first row sets x = 0, 1, 4, 5 and 6,
            // written as 0x73.
            for (int32_t i = 0; i < 8 && b * 8 + i < width; ++i) {
                int32_t x = b * 8 + i;
                if ((x * x + 3 * y + x * y + variant) % 5 < 2) bits |= 1u << i;
            }
            char hexByte[8];
            std::snprintf(hexByte, sizeof hexByte, "0x%02x", bits);
            file << (y || b ? ", " : "") << hexByte;
        }
    }
    file << "};\n";
    // Closed here because xsetroot opens the file next and must find all of it written.
    file.close();
    const char* foreground = kColours[variant % 8];
    // Three places on in a list of eight different colours, so the two never coincide; variant 0
    // is red on yellow.
    const char* background = kColours[(variant + 3) % 8];
    return run("xsetroot -bitmap " + path + " -fg '" + foreground + "' -bg '" + background + "' " +
               blankCursorArguments()) == 0;
}

std::string VNCTestDisplay::blankCursorArguments()
{
    // An invisible root cursor, so that a server drawing the cursor into its picture draws nothing.
    std::string blank = folder_ + "/blank.xbm";
    // The same one-pixel zero bitmap serves as cursor and mask, and a zero mask bit means that
    // pixel is not drawn. The temporary stream closes at the end of the statement, before a caller
    // can use the path.
    std::ofstream(blank) << "#define b_width 1\n#define b_height 1\n#define b_x_hot 0\n#define b_y_hot "
                            "0\nstatic unsigned char b_bits[] = {\n0x00};\n";
    return "-cursor " + blank + " " + blank;
}

bool VNCTestDisplay::showPicture(const RGBImage& picture)
{
    // The pixel bytes must match the stated size, since the PPM header written below promises
    // exactly that many.
    if (picture.empty() || picture.rgb.size() != size_t(picture.width * picture.height * 3)) return false;
    const std::string path = folder_ + "/picture.ppm";
    {
        // The inner block closes the stream, so the picture is completely on disk before the tool
        // reads it.
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        file.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    }
    if (run("xsetroot " + blankCursorArguments()) != 0) return false;
    // display's status says nothing (it can report failure after setting the root window): the
    // screen tells.
    run("display -window root " + path + " 2>/dev/null");
    // The comparison is byte for byte and includes the size, so a picture smaller or larger than
    // the screen gives false however well it was drawn.
    const RGBImage screen = screenshot();
    return screen.width == picture.width && screen.height == picture.height && screen.rgb == picture.rgb;
}

uint64_t VNCTestDisplay::openWindow(int32_t x, int32_t y, int32_t width, int32_t height, pid_t* pid)
{
    // Shared by all objects in the process, so a title is not used twice. xdotool matches the name
    // as a pattern, and counting up keeps older windows out: "halvane-window-12" does not occur in
    // "halvane-window-1".
    static int32_t serial = 0;
    std::string title = "halvane-window-" + std::to_string(++serial);
    std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                           "+" + std::to_string(y);
    if (!spawn({"xlogo", "-display", display_, "-geometry", geometry, "-fg", "#0000ff", "-bg", "#ffffff",
                "-title", title},
               pid))
        return 0;
    std::string output;
    // --sync makes the search wait until the window exists, within run's 20 s. If it fails, xlogo
    // stays on the process list and is ended by stop.
    if (run("xdotool search --sync --name " + title, 20, &output) != 0) return 0;
    // Parsing stops at the newline after the first id, and output without a number yields 0, the
    // failure value.
    return std::strtoull(output.c_str(), nullptr, 10);
}

bool VNCTestDisplay::moveWindow(uint64_t window, int32_t x, int32_t y)
{
    return run("xdotool windowmove --sync " + std::to_string(window) + " " + std::to_string(x) + " " +
               std::to_string(y)) == 0;
}

RGBImage VNCTestDisplay::screenshot()
{
    std::string output;
    RGBImage image;
    // One GetImage of the root, as a VNC server reads the screen. xwd puts the picture together
    // itself from each window's own contents once windows carry a colormap of their own (every Qt
    // window does), and leaves pop-ups and transient windows black there while the screen shows
    // them whole (and drops them under a compositor).
    if (run("import -silent -window root -type TrueColor -depth 8 xwd:-", 20, &output) != 0) return image;
    std::vector<uint8_t> bytes(output.begin(), output.end());
    // An empty picture is the failure signal here, which also makes showPicture's size comparison
    // fail.
    if (!readXwd(bytes, &image)) image = RGBImage();
    return image;
}

} // namespace halvane::test
