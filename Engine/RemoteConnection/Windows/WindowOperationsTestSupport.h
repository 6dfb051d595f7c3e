#pragma once
// A test double of a session's remote application windows: mixed into a recording session, it
// answers the multi-window question as the test sets it and notes every operation the viewer
// sends back ("show 7 5", "activate 7 1", "icon 3 0", "place 7").

#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"

#include <string>
#include <vector>

namespace halvane::test {

class RecordingWindowOperations : public MHVWindowOperations {
public:
    bool supportsMultipleWindows() const override { return multipleWindows; }
    void sendStateCommand(HVWindow* window) override
    {
        calls.push_back("show " + std::to_string(window->windowID()) + " " + std::to_string(window->state()));
    }
    void activateWindow(HVWindow* window, bool enabled) override
    {
        calls.push_back("activate " + std::to_string(window->windowID()) + " " + std::to_string(int(enabled)));
    }
    void clickNotifyIcon(HVNotifyIcon* icon, int32_t button) override
    {
        calls.push_back("icon " + std::to_string(icon->iconID()) + " " + std::to_string(button));
    }
    void actualizeWindowPosition(HVWindow* window) override
    {
        calls.push_back("place " + std::to_string(window->windowID()));
    }

    bool multipleWindows = true;
    std::vector<std::string> calls;
};

} // namespace halvane::test
