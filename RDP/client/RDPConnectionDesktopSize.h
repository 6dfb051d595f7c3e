#pragma once
// The desktop size of an RDP session: the view's size for the autofit profiles and the scales
// the user interface gave with it, whether the display control channel has its capabilities,
// and a resize that waits for the session loop to send it (its wait is logged once). The session
// asks the user interface and sends the layout; its mutex guards this.

#include <cstdint>

class RDPConnectionDesktopSize {
public:
    // What the session loop does about a resize: nothing asked, wait for the display control
    // channel (logging the first wait of a request), or send the layout.
    enum class ResizeStep { kNone, kWait, kWaitLogged, kSend };

    static constexpr int64_t kDefaultWidth = 1024;
    static constexpr int64_t kDefaultHeight = 768;

    void setScales(double scale, double retinaScale);
    // The view's size; with an autofit profile a new size is to be sent.
    void propose(int64_t width, int64_t height, bool autofit);
    // The view's size is not known yet (the session asks the user interface, or takes the default).
    bool needsSize() const { return width_ == 0 || height_ == 0; }
    void setSize(int64_t width, int64_t height);
    // The size for the server: the view's size times the retina or the plain scale.
    void scaledSize(bool retina, int64_t* width, int64_t* height) const;

    // A new attempt's display control channel, not ready until its capabilities come.
    void resetDisplayControl() { displayControlReady_ = false; }
    void markDisplayControlReady() { displayControlReady_ = true; }
    bool isDisplayControlReady() const { return displayControlReady_; }

    void requestResize() { resizeRequested_ = true; }
    bool isResizeRequested() const { return resizeRequested_; }
    // The next step for a requested resize; channelLoaded says the attempt has the channel.
    ResizeStep nextStep(bool channelLoaded);
    // The layout went: the request and its logged wait are over.
    void resizeSent();

private:
    int64_t width_ = 0;
    int64_t height_ = 0;
    double scale_ = 1.0;
    double retinaScale_ = 1.0;
    bool displayControlReady_ = false;
    bool resizeRequested_ = false;
    bool waitLogged_ = false;
};
