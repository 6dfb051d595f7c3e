#pragma once
// One run of the program under test, as the program tests start it: its output and errors in a
// file, its end awaited through a pidfd, and its output watched with inotify for the line a test
// waits for; and a window's picture, as it drew it and as the screen shows it, taken from the
// program's display and written for a reviewer.

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Image/YPNGWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace halvane::test::shell {

// One run of a program with its output in a file; ended by SIGKILL when the object goes.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::string& output) : output_(output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const std::string& word : arguments)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0) pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    }
    ~ProgramRun()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        wait(10.0);
    }
    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const { kill(pid_, number); }
    // The exit status once the program ended within the time-out, else -1.
    int wait(double seconds)
    {
        if (pid_ <= 0) return status_;
        pollfd entry{pidfd_, POLLIN, 0};
        if (poll(&entry, 1, int(seconds * 1000)) != 1) return -1;
        int raw = 0;
        waitpid(pid_, &raw, 0);
        close(pidfd_);
        pid_ = -1;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }
    std::string output() const { return readWholeFile(output_); }
    // The bounds are for steps that should succeed: on a loaded two-core machine with sanitizers
    // a window showing or a key taken can take tens of seconds, and the program's exit with its
    // leak check as long.
    bool waitForText(const std::string& text, double seconds = 60.0) const
    {
        return waitUntil([&](const std::string& output) { return output.find(text) != std::string::npos; },
                         seconds);
    }
    // Waits, woken by each change of the output file, until the output passes the test.
    bool waitUntil(const std::function<bool(const std::string&)>& done, double seconds = 60.0) const
    {
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, output_.c_str(), IN_MODIFY);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool found = false;
        while (!(found = done(output()))) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd entry{watch, POLLIN, 0};
            if (poll(&entry, 1, int(left.count())) == 1) {
                char events[4096];
                (void)!read(watch, events, sizeof events);
            }
        }
        close(watch);
        return found;
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int status_ = -1;
};

// Asks again until the test holds or the seconds have passed.
inline bool programWaitUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

// The window's picture as xwd takes it from the program's display, or an empty one.
inline RGBImage programWindowPicture(VNCTestDisplay& display, const std::string& window)
{
    const std::string path = testHome() + "/viewer-window.xwd";
    RGBImage image;
    if (display.run("xwd -silent -id " + window + " -out '" + path + "'", 10) != 0) return image;
    const std::string bytes = readWholeFile(path);
    readXwd(std::vector<uint8_t>(bytes.begin(), bytes.end()), &image);
    return image;
}

// The window's area of the screen as the display shows it, or an empty picture: one GetImage of
// the root, as a VNC server sharing the display reads it. A window's own picture is what it drew,
// which the screen does not show when the window's contents are kept off the screen or it draws
// into another window than the one mapped.
inline RGBImage programScreenPicture(VNCTestDisplay& display, const std::string& window)
{
    std::string out;
    RGBImage area;
    if (display.run("xwininfo -id " + window, 10, &out) != 0) return area;
    auto field = [&out](const char* name) {
        const size_t at = out.find(name);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(name));
    };
    const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
    const int width = field("Width:"), height = field("Height:");
    const RGBImage screen = display.screenshot();
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > screen.width || y + height > screen.height)
        return area;
    area.width = width;
    area.height = height;
    for (int row = 0; row < height; ++row) {
        const auto from = screen.rgb.begin() + ((y + row) * screen.width + x) * 3;
        area.rgb.insert(area.rgb.end(), from, from + width * 3);
    }
    return area;
}

// The share of pixels alike (each colour within a few steps) in two pictures of one size; 0 for
// pictures of different sizes.
inline double programPicturesAlike(const RGBImage& one, const RGBImage& other)
{
    if (one.empty() || one.width != other.width || one.height != other.height) return 0;
    size_t alike = 0;
    for (size_t i = 0; i + 2 < one.rgb.size(); i += 3) {
        bool near = true;
        for (size_t c = 0; c < 3; ++c) near = near && std::abs(int(one.rgb[i + c]) - int(other.rgb[i + c])) <= 8;
        alike += near;
    }
    return double(alike) / double(one.width * one.height);
}

// The share of the window's pixels that the screen shows as the window drew them, waited for
// until all but a few are (a window just shown or changed is drawn a moment later), with the
// screen's picture of the window's area last seen.
inline double programShownOnScreen(VNCTestDisplay& display, const std::string& window, RGBImage* screen,
                                   double seconds = 30)
{
    constexpr double kAlike = 0.99;
    double alike = 0;
    programWaitUntil([&] {
        const RGBImage own = programWindowPicture(display, window);
        *screen = programScreenPicture(display, window);
        return (alike = programPicturesAlike(own, *screen)) >= kAlike;
    }, seconds);
    return alike;
}

// The picture as a PNG in the screenshot folder, for a reviewer.
inline void programWriteScreenshot(const RGBImage& image, const std::string& name)
{
    if (image.empty()) return;
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(image.width * image.height * 4));
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        pixels.insert(pixels.end(), {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2], 0xFF});
    YPNGWriter::Pixels source;
    source.bytes = pixels.data();
    source.width = image.width;
    source.height = image.height;
    source.bytesPerRow = image.width * 4;
    source.format = kYBitmapFormatRGBA32;
    YSmartPtr<YMutableData> data = YMutableData::data();
    if (YPNGWriter::writeOpaque(source, data.get()) != 0) return;
    std::ofstream(screenshotFolder() + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(data->bytes()), std::streamsize(data->length()));
}

} // namespace halvane::test::shell
