// The desktop size and the remote desktop following the local view: the size the entry's profile
// asks for (the user interface's answer for the fullscreen and autofit profiles), the dynamic
// channels the session loads (display control always), the display control's readiness, proposed
// sizes, and the monitor layout sent for a requested resize.

#include "RDP/channels/RDPAudinPlugin.h"
#include "RDP/channels/RDPDRDynVCPlugin.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPConnection.h"

#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kRDPConnectionResizeTag = "RDPConnection";

bool rdpConnectionResizeIsAutofit(const YString* profile)
{
    if (!profile) return true; // an entry without a size profile fits the view
    return profile->isEqual(YStr("rdp.desktopSizeProfileAutofit").get()) ||
           profile->isEqual(YStr("rdp.desktopSizeProfileAutofitRetina").get());
}

bool rdpConnectionResizeIs(const YString* text, const char* value)
{
    return text && text->isEqualToString(YStr(value).get());
}

} // namespace

// No entry gives false, yet an entry without a size profile gives true, because the helper takes a
// null profile as autofit.
bool RDPConnection::hasAutofitProfile() const
{
    RDPSettings* entry = rdpSettings();
    if (!entry) return false;
    return rdpConnectionResizeIsAutofit(entry->stringForKey(YStr("rdp.desktopSizeProfile").get()).get());
}

void RDPConnection::loadDynamicChannels(rdpClientSettings* settings)
{
    // The multitouch plugin is not among them: this session maps no input to touches.
    YSmartPtr<RDPDispPlugin> disp = YMake<RDPDispPlugin>();
    // Hooked up before the plugin is handed to the channel manager, so that capabilities arriving
    // as soon as the channel opens find their handler.
    disp->onCapabilities.addSynchronous(this, &RDPConnection::displayControlReady);
    attempt_.setDisplayControl(disp);
    // Readiness belongs to one plugin. A reconnect loads a new one, which has to report its
    // capabilities before a layout may go to it.
    desktopSize_.resetDisplayControl();
    std::vector<YSmartPtr<HVWTSPlugin>> plugins;
    RDPSettings* entry = rdpSettings();
    if (entry && entry->boolForKey(YStr("rdp.redirectSoundRecording").get())) {
        settings->soundRecording = true;
        plugins.push_back(YSmartPtr<HVWTSPlugin>(YMake<RDPAudinPlugin>().get()));
    }
    // Without an entry, or with the setting off, null is stored: the plugin list then goes without
    // it, and sessionReady makes no graphics context.
    attempt_.setGraphicsPipeline(entry && entry->boolForKey(YStr("rdp.enableEGFX").get())
                                     ? graphicsPipelinePlugin(entry, flags())
                                     : nullptr);
    if (RDPGFXPlugin* pipeline = attempt_.graphicsPipeline().get())
        plugins.push_back(YSmartPtr<HVWTSPlugin>(pipeline));
    plugins.push_back(YSmartPtr<HVWTSPlugin>(disp.get()));
    attempt_.channels()->loadPlugin(settings,
                                    YMake<RDPDRDynVCPlugin>(attempt_.instance().get(), std::move(plugins)).get());
}

YSmartPtr<RDPGFXPlugin> RDPConnection::graphicsPipelinePlugin(RDPSettings* entry, uint32_t initFlags)
{
    YSmartPtr<RDPGFXPlugin> plugin = YMake<RDPGFXPlugin>();
    RDPGFXSettings& options = plugin->settings();
    options.thinClient = 0;
    options.smallCache = 0;
    // Either source is enough to turn H.264 off, and version10 and version103 go with it: a flags
    // value holding 0x10000 gives 0 for all three options, whatever the entry says.
    const bool noH264 = (initFlags & 0x10000) || (entry && entry->boolForKey(YStr("rdp.disableEGFXH264").get()));
    options.h264Allowed = options.version10 = options.version103 = noH264 ? 0 : 1;
    return plugin;
}

// Runs when the display control plugin reports its capabilities. Readiness is recorded for
// whatever profile is in use, but the entry is marked and the listeners told for autofit profiles
// alone, the same test that isViewResizeable makes.
void RDPConnection::displayControlReady()
{
    Lock lock(sessionMutex());
    YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "enabling RDP resize");
    desktopSize_.markDisplayControlReady();
    if (hasAutofitProfile()) {
        if (RDPSettings* entry = rdpSettings()) entry->setBool(true, YStr("isViewResizeable").get());
        fire(onSettingsChanged);
    }
}

bool RDPConnection::isViewResizeable() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return desktopSize_.isDisplayControlReady() && hasAutofitProfile();
}

void RDPConnection::logProposedSize(int64_t width, int64_t height) const
{
    YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "proposed size %d:%d", int(width), int(height));
}

// Sends nothing itself. The session loop looks at the proposal in sendRequestedResize on a later
// pass, so one made while still connecting waits there until display control is ready.
void RDPConnection::setProposedSize(int64_t width, int64_t height)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    desktopSize_.propose(width, height, hasAutofitProfile());
}

bool RDPConnection::isProvidingResizeHint() const
{
    return isViewResizeable();
}

// The view may take whatever size it wants: the new size comes back unrounded, 1283 by 777 as 1283
// by 777, and the first two arguments play no part. Nothing is stored here; setSize does that.
YIntSize RDPConnection::resizeHint(int64_t, int64_t, int64_t newWidth, int64_t newHeight) const
{
    logProposedSize(newWidth, newHeight);
    return YIntSize{newWidth, newHeight};
}

void RDPConnection::setSize(int64_t width, int64_t height)
{
    setProposedSize(width, height);
}

// The session loop calls this once in a pass that gets past its reads, with the mutex held.
// Finding the size may put a question to the front end and wait, so state read before that call
// can have changed after it.
void RDPConnection::sendRequestedResize(Lock& lock)
{
    RDPDispPlugin* displayControl = attempt_.displayControl().get();
    const RDPConnectionDesktopSize::ResizeStep step = desktopSize_.nextStep(displayControl != nullptr);
    if (step == RDPConnectionDesktopSize::ResizeStep::kWaitLogged)
        YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "no disp connected and can't autoreconnect");
    if (step != RDPConnectionDesktopSize::ResizeStep::kSend) return;
    // Zero stands for no size: desktopSizeLocked leaves both values untouched when its wait is
    // cancelled, and the check below then drops the layout.
    int64_t width = 0;
    int64_t height = 0;
    desktopSizeLocked(lock, &width, &height);
    uint32_t desktopScale = 0;
    uint32_t deviceScale = 0;
    this->desktopScale(&desktopScale, &deviceScale);
    // Cancel is looked at again because the size may have been waited for. The test for positive
    // sizes also keeps the unsigned casts below right, as a negative width would become a huge
    // one. Leaving here skips resizeSent, so the request is not marked as met.
    if (lifecycle_.isCancelled() || width <= 0 || height <= 0) return;
    YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "sending dcml %d:%d scale: desktop %d, device %d.",
         int(width), int(height), int(desktopScale), int(deviceScale));
    // A single primary monitor at 0,0 spans the whole desktop, so its width and height are the
    // desktop size being asked for.
    DISPLAY_CONTROL_MONITOR_LAYOUT monitor{kDisplayControlMonitorPrimary,
                                           0,
                                           0,
                                           uint32_t(width),
                                           uint32_t(height),
                                           uint32_t(width),
                                           uint32_t(height),
                                           0,
                                           desktopScale,
                                           deviceScale};
    displayControl->sendMonitorLayout(1, &monitor);
    // Comes after the send, so that a request counts as met once its layout has been handed to the
    // channel; later passes then do not repeat it.
    desktopSize_.resizeSent();
}

// The front end's answer to onCurrentSizeRequest and onFullscreenSizeRequest. The size travels
// through the entry: desktopSizeLocked reads it back from there after its wait, so it has to be
// written before the answer is given.
void RDPConnection::setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setInt(width, YStr("rdp.desktopWidth").get());
        entry->setInt(height, YStr("rdp.desktopHeight").get());
    }
    desktopSize_.setScales(scale, retinaScale);
    // Given even when there is no entry to write to, so that the session thread is not left
    // waiting.
    answer(Question::kSize);
}

bool RDPConnection::isResizeRequested() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return desktopSize_.isResizeRequested();
}

void RDPConnection::desktopSize(int64_t* width, int64_t* height)
{
    Lock lock(sessionMutex());
    desktopSizeLocked(lock, width, height);
}

// Needs the mutex held through the lock passed in, which the waits work on. The outputs are
// written once a size is known; a cancelled wait returns with both untouched, so a caller has to
// preset them.
void RDPConnection::desktopSizeLocked(Lock& lock, int64_t* width, int64_t* height)
{
    RDPSettings* entry = rdpSettings();
    YSmartPtr<YString> profile = entry->stringForKey(YStr("rdp.desktopSizeProfile").get());
    const bool fullscreen = rdpConnectionResizeIs(profile.get(), "rdp.desktopSizeProfileFullscreen") ||
                            rdpConnectionResizeIs(profile.get(), "rdp.desktopSizeProfileFullscreenLandscape");
    // Portrait takes the same path as the other fullscreen profiles and differs in the event's
    // argument: the listener gets false for portrait and true for the other two.
    const bool portrait = rdpConnectionResizeIs(profile.get(), "rdp.desktopSizeProfileFullscreenPortrait");
    const bool retina = rdpConnectionResizeIs(profile.get(), "rdp.desktopSizeProfileAutofitRetina");
    const bool autofit = retina || !profile || rdpConnectionResizeIs(profile.get(), "rdp.desktopSizeProfileAutofit");
    if (fullscreen || portrait) {
        // A front end that offers fullscreen profiles answers this; without one the wait ends only
        // with cancel.
        if (askAndWait(lock, Question::kSize, [&] { fire(onFullscreenSizeRequest, fullscreen); }) < 0) return;
        *width = entry->intForKey(YStr("rdp.desktopWidth").get());
        *height = entry->intForKey(YStr("rdp.desktopHeight").get());
        return;
    }
    if (autofit) {
        // A size already held is used without asking the front end again.
        if (desktopSize_.needsSize()) {
            if (!onCurrentSizeRequest.isEmpty()) {
                if (askAndWait(lock, Question::kSize, [&] { fire(onCurrentSizeRequest); }) < 0) return;
                desktopSize_.setSize(entry->intForKey(YStr("rdp.desktopWidth").get()),
                                     entry->intForKey(YStr("rdp.desktopHeight").get()));
            } else {
                // With no listener nobody would answer the question, so the default size is taken
                // instead of waiting for one.
                desktopSize_.setSize(RDPConnectionDesktopSize::kDefaultWidth, RDPConnectionDesktopSize::kDefaultHeight);
            }
        }
        desktopSize_.scaledSize(retina, width, height);
        return;
    }
    // What is left are profiles that are neither fullscreen nor autofit; their size comes from the
    // entry without a wait.
    RDPSettings::desktopSizeForProfile(entry, width, height);
}

// endAttempt calls this before each new attempt and when the session thread finishes, so a resize
// waits for the next plugin to report in.
void RDPConnection::endDisplayControl()
{
    desktopSize_.resetDisplayControl();
}

// Takes no lock itself, unlike setProposedSize. The request is acted on by sendRequestedResize in
// the session loop.
void RDPConnection::requestDesktopResize()
{
    desktopSize_.requestResize();
}
