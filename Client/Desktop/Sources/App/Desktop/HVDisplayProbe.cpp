/*
 * Makes a trial connection to the displays the environment names and closes it again before giving
 * an answer. unreachableDisplays takes the candidates from HVProgramCommandLine::displaysTried and
 * puts them to canReach in order, which picks the xcb or the Unix socket attempt by the display's
 * kind.
 */
#include "Client/Desktop/Sources/App/Desktop/HVDisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool canReachX11(const std::string& name)
{
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    // xcb_connect gives an object even when it fails, never null, so the error is asked of it and
    // it is disconnected either way.
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool canReachWayland(const std::string& name)
{
    std::string path = name;
    // front() needs at least one character; canReach has turned empty names away.
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must stay below that of sun_path to leave room for the terminating zero copied with
    // the path.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    const bool reached = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    return reached;
}

} // namespace

bool HVDisplayProbe::canReach(const HVProgramCommandLine::Display& display)
{
    if (display.name.empty()) return false;
    return display.kind == HVProgramCommandLine::Display::Kind::X11 ? canReachX11(display.name)
                                                                    : canReachWayland(display.name);
}

std::vector<HVProgramCommandLine::Display> HVDisplayProbe::unreachableDisplays()
{
    bool needsNone = false;
    std::vector<HVProgramCommandLine::Display> tried = HVProgramCommandLine::displaysTried(
        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"), &needsNone);
    if (needsNone) return {};
    // One reachable display is enough, so the list comes back whole or empty, never in part.
    for (const HVProgramCommandLine::Display& display : tried)
        if (canReach(display)) return {};
    return tried;
}
