// The remote desktop following the local view: the dynamic channels the session loads (display
// control always), the display control's readiness, proposed sizes, and the monitor layout sent
// for a requested resize.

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

} // namespace

bool RDPConnection::hasAutofitProfile() const
{
    RDPSettings* entry = rdpSettings();
    if (!entry || entry->boolForKey(YStr("rdp.remoteAppMode").get())) return false;
    return rdpConnectionResizeIsAutofit(entry->stringForKey(YStr("rdp.desktopSizeProfile").get()).get());
}

void RDPConnection::loadDynamicChannels(rdpClientSettings* settings)
{
    // The multitouch plugin is not among them: this session maps no input to touches.
    YSmartPtr<RDPDispPlugin> disp = YMake<RDPDispPlugin>();
    disp->onCapabilities.addSynchronous(this, &RDPConnection::displayControlReady);
    dispPlugin_ = disp;
    desktopSize_.resetDisplayControl();
    std::vector<YSmartPtr<HVWTSPlugin>> plugins;
    RDPSettings* entry = rdpSettings();
    if (entry && entry->boolForKey(YStr("rdp.redirectSoundRecording").get())) {
        settings->soundRecording = true;
        plugins.push_back(YSmartPtr<HVWTSPlugin>(YMake<RDPAudinPlugin>().get()));
    }
    gfxPlugin_ = entry && entry->boolForKey(YStr("rdp.enableEGFX").get()) ? graphicsPipelinePlugin(entry, flags())
                                                                           : nullptr;
    if (gfxPlugin_) plugins.push_back(YSmartPtr<HVWTSPlugin>(gfxPlugin_.get()));
    plugins.push_back(YSmartPtr<HVWTSPlugin>(disp.get()));
    chanMan_->loadPlugin(settings, YMake<RDPDRDynVCPlugin>(instance_.get(), std::move(plugins)).get());
}

YSmartPtr<RDPGFXPlugin> RDPConnection::graphicsPipelinePlugin(RDPSettings* entry, uint32_t initFlags)
{
    YSmartPtr<RDPGFXPlugin> plugin = YMake<RDPGFXPlugin>();
    RDPGFXSettings& options = plugin->settings();
    options.thinClient = 0;
    options.smallCache = 0;
    const bool noH264 = (initFlags & 0x10000) || (entry && entry->boolForKey(YStr("rdp.disableEGFXH264").get()));
    options.h264Allowed = options.version10 = options.version103 = noH264 ? 0 : 1;
    return plugin;
}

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

void RDPConnection::setProposedSize(int64_t width, int64_t height)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    desktopSize_.propose(width, height, hasAutofitProfile());
}

bool RDPConnection::isProvidingResizeHint() const
{
    return isViewResizeable();
}

YIntSize RDPConnection::resizeHint(int64_t, int64_t, int64_t newWidth, int64_t newHeight) const
{
    logProposedSize(newWidth, newHeight);
    return YIntSize{newWidth, newHeight};
}

void RDPConnection::setSize(int64_t width, int64_t height)
{
    setProposedSize(width, height);
}

void RDPConnection::sendRequestedResize(Lock& lock)
{
    const RDPConnectionDesktopSize::ResizeStep step = desktopSize_.nextStep(dispPlugin_ != nullptr);
    if (step == RDPConnectionDesktopSize::ResizeStep::kWaitLogged)
        YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "no disp connected and can't autoreconnect");
    if (step != RDPConnectionDesktopSize::ResizeStep::kSend) return;
    int64_t width = 0;
    int64_t height = 0;
    desktopSizeLocked(lock, &width, &height);
    uint32_t desktopScale = 0;
    uint32_t deviceScale = 0;
    this->desktopScale(&desktopScale, &deviceScale);
    if (lifecycle_.isCancelled() || width <= 0 || height <= 0) return;
    YLog(kRDPConnectionResizeTag, this, kYLogLevelDebug, "sending dcml %d:%d scale: desktop %d, device %d.",
         int(width), int(height), int(desktopScale), int(deviceScale));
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
    dispPlugin_->sendMonitorLayout(1, &monitor);
    desktopSize_.resizeSent();
}
