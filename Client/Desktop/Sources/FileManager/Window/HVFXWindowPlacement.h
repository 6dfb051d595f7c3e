#pragma once
// Where the file manager's windows first show: centred on the main screen's visible frame.

class HVUIWindow;

class HVFXWindowPlacement {
public:
    // Nothing happens without a toolkit or a screen.
    static void center(HVUIWindow* window);
};
