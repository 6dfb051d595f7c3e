/*
 * Answers from the arguments and three environment variables alone, with no toolkit or connection
 * involved. answer sorts the request with requestOf and prints the text, or gives -1 so that the
 * caller goes on starting. displaysTried holds the rules for reading the environment;
 * hasGraphicalSession only asks whether its result leaves a way to show a window. The two message
 * methods share one sentence frame and return their text for the caller to print.
 */
#include "Client/Desktop/Sources/App/Screenshot/HVProgramCommandLine.h"

#include "HalvaneVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An empty variable counts the same as an unset one, so DISPLAY="" names no display.
bool named(const char* value) { return value && *value; }

} // namespace

HVProgramCommandLine::Request HVProgramCommandLine::requestOf(int argc, char** argv)
{
    // Starts at 1 to skip the program's name. Whole words are compared, so "--helpful" is no
    // request. Options that take a value are not known here: in "--record --help" the second word
    // still asks for the usage.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0) return Request::Version;
    }
    return Request::Run;
}

std::string HVProgramCommandLine::usage()
{
    return "usage: halvane [logging options] [URL | connection file | recording ...]\n"
           "       halvane [logging options] [--record FILE] <vnc, rdp or hvp URL | recording> <output.png>\n"
           "       halvane --help | --version\n"
           "\n"
           "Without an output picture halvane starts the window program, which needs a graphical session;\n"
           "the URLs and files given open in it (in the one already running, if any).\n"
           "\n"
           "With a URL (vnc://, rdp://, hvp:// or halvane://...?type=vnc|rdp|hvp) or a VESK recording\n"
           "followed by a \".png\" path it takes a screenshot without a window: it connects, waits for the\n"
           "first complete picture, writes it and exits 0; a failure exits 1 with one line on standard error.\n"
           "The password is asked on the terminal when the server wants one and the URL holds none.\n"
           "  --record FILE                  also record the VESK session into FILE\n"
           "\n"
           "Logging options (a level is none, warn, info or debug):\n"
           "  --yloglevel=<level>            log to standard error at that level\n"
           "  --ylogfile=<level>,<file>      also log to the file, appending, or creating it readable by\n"
           "                                 its owner only\n"
           "  --ylog:stderr=<level>          log to standard error at that level, time only\n"
           "  --ylog:stdout=<level>          log to standard output at that level, time only\n"
           "  --ylog:mutemodule=<tag>        drop every line of that component tag\n"
           "\n"
           "  -h, --help                     print this text and exit\n"
           "  --version                      print the version and exit\n";
}

std::string HVProgramCommandLine::version() { return std::string("halvane ") + HALVANE_VERSION + "\n"; }

int HVProgramCommandLine::answer(int argc, char** argv)
{
    const Request request = requestOf(argc, argv);
    // Callers test for status >= 0, so the value for "go on" has to be negative.
    if (request == Request::Run) return -1;
    const std::string text = request == Request::Help ? usage() : version();
    std::fputs(text.c_str(), stdout);
    // fputs may only fill the buffer; the flush is what shows a failed write, such as on a full
    // disk, and turns it into exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::vector<HVProgramCommandLine::Display> HVProgramCommandLine::displaysTried(const char* display,
                                                                               const char* waylandDisplay,
                                                                               const char* platform, bool* needsNone)
{
    *needsNone = false;
    std::vector<Display> tried;
    // A platform whose variable is unset adds nothing. Repeats are kept: "wayland;wayland-egl"
    // lists the same socket twice.
    auto add = [&tried](Display::Kind kind, const char* name) {
        if (named(name)) tried.push_back(Display{kind, name});
    };
    // With no platform asked for, X comes before Wayland, and needsNone stays false.
    if (!named(platform)) {
        add(Display::Kind::X11, display);
        add(Display::Kind::Wayland, waylandDisplay);
        return tried;
    }
    // The platforms asked for, each tried in turn ("xcb;wayland", options after ':'): X and
    // Wayland need their session, any other (offscreen, vnc, eglfs, ...) none.
    const std::string platforms = platform;
    // For "xcb;wayland", 11 characters long, the first entry is 0 to 3 and the next starts at 4;
    // there find gives npos, min makes it 11, and start becomes 12, which ends the loop. A
    // trailing ';' gives one last empty entry, which is ignored.
    for (size_t start = 0; start <= platforms.size();) {
        const size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        // Without a ':' find gives npos and the whole entry is the name; "vnc:size=800x600" gives
        // "vnc".
        const std::string name = entry.substr(0, entry.find(':'));
        // X needs the exact name, while Wayland is matched by prefix so that "wayland-egl" counts
        // too.
        if (name == "xcb") add(Display::Kind::X11, display);
        else if (name.rfind("wayland", 0) == 0) add(Display::Kind::Wayland, waylandDisplay);
        else if (!name.empty()) *needsNone = true;
        start = end + 1;
    }
    return tried;
}

bool HVProgramCommandLine::hasGraphicalSession(const char* display, const char* waylandDisplay, const char* platform)
{
    bool needsNone = false;
    // The call has to stand left of the ||, because it is what fills needsNone before the right
    // side reads it.
    return !displaysTried(display, waylandDisplay, platform, &needsNone).empty() || needsNone;
}

bool HVProgramCommandLine::hasGraphicalSession()
{
    return hasGraphicalSession(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
}

namespace {

std::string graphicalSessionMessage(const std::string& why)
{
    // The reason goes inside the parentheses, so it must hold no line break if the message is to
    // stay one line.
    return "halvane: the window program needs a graphical session (" + why +
           "); to take a screenshot without one: halvane <URL> <output.png>\n";
}

} // namespace

std::string HVProgramCommandLine::noGraphicalSessionMessage()
{
    return graphicalSessionMessage("neither DISPLAY nor WAYLAND_DISPLAY is set");
}

std::string HVProgramCommandLine::unreachableDisplaysMessage(const std::vector<Display>& displays)
{
    std::string named;
    for (size_t i = 0; i < displays.size(); ++i) {
        // The last name is joined with " nor ", the ones before it with commas: three displays
        // read "A, B nor C".
        if (i > 0) named += i + 1 == displays.size() ? " nor " : ", ";
        named += (displays[i].kind == Display::Kind::X11 ? "DISPLAY=" : "WAYLAND_DISPLAY=") + displays[i].name;
    }
    // A single display needs its own wording, as "neither" wants at least two. The list must not
    // be empty, or the sentence would name nothing.
    if (displays.size() == 1) return graphicalSessionMessage("the display " + named + " cannot be reached");
    return graphicalSessionMessage("neither " + named + " can be reached");
}
