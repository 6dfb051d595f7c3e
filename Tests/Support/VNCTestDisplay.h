#pragma once
// VNC servers as test peers: an X display (Xvfb, or Xvnc which is its own display) with a VNC
// server on a free loopback port (run as a TestDaemon), a known picture drawn on it with the X tools, and
// screenshots of the true screen read into RGB. Everything lives in a temporary folder and is stopped with
// the object (the processes also get a parent-death signal, so a crashed test leaves nothing).
//
// Every wait is bounded: start waits for the server to say it is listening, run waits for the
// command with a time-out.

#include "Tests/Support/TestDaemon.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace halvane::test {

// A picture of 3 bytes a pixel (red, green, blue), rows top down.
struct RGBImage {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> rgb;

    bool empty() const { return width <= 0 || height <= 0; }
    // 0xRRGGBB of the pixel (no bounds check beyond the picture).
    uint32_t at(int64_t x, int64_t y) const
    {
        const uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

// Reads an XWD dump (ZPixmap, true or direct colour, 16, 24 or 32 bits a pixel, either byte
// order). False for anything else and for truncated bytes.
bool readXwd(const std::vector<uint8_t>& bytes, RGBImage* out);

class VNCTestDisplay {
public:
    // None: only the X display (Xvfb), for tests of X clients themselves.
    enum class Server { X11vnc, Xvnc, None };

    struct Options {
        Server server = Server::X11vnc;
        int32_t width = 320;
        int32_t height = 200;
        // Empty: no authentication; otherwise VNC authentication with this password.
        std::string password;
        // x11vnc only: speak RFB 3.3.
        bool rfb33 = false;
        // Further arguments for the VNC server.
        std::vector<std::string> extraArguments;
        // The loopback port to listen on (a server started again where the last one was); 0 for a
        // free one.
        int32_t port = 0;
    };

    VNCTestDisplay();
    ~VNCTestDisplay();
    VNCTestDisplay(const VNCTestDisplay&) = delete;
    VNCTestDisplay& operator=(const VNCTestDisplay&) = delete;

    // The programs a server kind needs that are not on PATH (tests skip with these names).
    static std::vector<std::string> missingTools(Server server);

    // Starts the display and the server; false with the reason in error().
    bool start(const Options& options);
    void stop();

    int32_t port() const { return port_; }
    // ":N".
    const std::string& display() const { return display_; }
    const std::string& folder() const { return folder_; }
    const std::string& error() const { return error_; }
    // What the VNC server has written so far (its standard output and error), for failure messages.
    std::string serverOutput() const;

    // Runs a shell command with DISPLAY set, at most `seconds`; its exit status (-1 when it
    // could not run or was stopped) and, when asked, its standard output.
    int run(const std::string& command, double seconds = 20, std::string* output = nullptr);
    // Starts a program on the display that runs until stop (xlogo, xclip -loops ...); its process
    // id goes to `pid` when asked.
    bool spawn(const std::vector<std::string>& arguments, pid_t* pid = nullptr);
    // Ends one program spawn started (SIGTERM, then SIGKILL after 5 s), before stop would.
    void end(pid_t pid);

    // Tiles the root window with a pattern in two saturated colours (each channel 0 or 255, so
    // every pixel format reduction of them is exact); each variant has its own pattern and colours.
    bool drawPattern(int32_t variant);
    // Puts the picture on the root window (ImageMagick's display), with the invisible root cursor
    // drawPattern sets; true once the X server's own screenshot shows exactly that picture.
    bool showPicture(const RGBImage& picture);
    // A window (xlogo, blue on white) at the position, until stop (or end of the process id given
    // to `pid` when asked); its X window id, 0 on failure.
    uint64_t openWindow(int32_t x, int32_t y, int32_t width, int32_t height, pid_t* pid = nullptr);
    bool moveWindow(uint64_t window, int32_t x, int32_t y);
    // The whole screen as the X server has it (empty on failure).
    RGBImage screenshot();

private:
    pid_t launch(const std::vector<std::string>& arguments, int readyDescriptor, int readyTarget);
    bool waitForLine(int descriptor, const std::string& prefix, double seconds, std::string* line);
    bool startX11vnc(const Options& options);
    bool startXvnc(const Options& options);
    bool startXvfb(const Options& options);
    std::string passwordFile(const Options& options);
    // The xsetroot arguments of an invisible root cursor.
    std::string blankCursorArguments();

    std::string folder_;
    std::string display_;
    std::string error_;
    int32_t port_ = 0;
    std::vector<pid_t> processes_;
    std::unique_ptr<TestDaemon> server_;
};

} // namespace halvane::test
