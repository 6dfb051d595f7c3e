#pragma once
// The RDP stack's objects of one connect attempt of a session: the instance with its context
// (settings, core, graphics), the channel manager, the display control and graphics pipeline
// plugins the attempt loads, the pipeline's client context that draws its surfaces, and the
// caches. Each attempt begins them anew and ends them in the order the stack needs; the session's
// GDI outlives them. The session's mutex guards this.

#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class MRDPOps;
class RDPChanMan;
class RDPDispPlugin;
class RDPGFXClientContext;
class RDPGFXPlugin;
class rdpCacheSet;
class rdpGdi;
class rdpInstance;
struct rdpClientSettings;

class RDPConnectionAttempt {
public:
    RDPConnectionAttempt() = default;
    RDPConnectionAttempt(const RDPConnectionAttempt&) = delete;
    RDPConnectionAttempt& operator=(const RDPConnectionAttempt&) = delete;
    ~RDPConnectionAttempt();

    // A new instance whose context calls ops (with room for contextBytes), and a new channel
    // manager; false, with no instance, when the stack could not make the context.
    bool begin(MRDPOps* ops, uint64_t contextBytes);
    // The pipeline lets go of its client context (it draws into the GDI of the attempt), the GDI's
    // handlers go before the context, then the caches, the context, the instance, the channels and
    // the display control.
    void end(rdpGdi* gdi);

    const YSmartPtr<rdpInstance>& instance() const { return instance_; }
    // The settings record of the attempt's context, or null.
    rdpClientSettings* settings() const;
    const YSmartPtr<RDPChanMan>& channels() const { return chanMan_; }
    // The caches on the attempt's context.
    void createCaches();

    const YSmartPtr<RDPDispPlugin>& displayControl() const { return dispPlugin_; }
    void setDisplayControl(YSmartPtr<RDPDispPlugin> plugin);
    // The graphics pipeline the attempt loaded ("rdp.enableEGFX"), or null.
    const YSmartPtr<RDPGFXPlugin>& graphicsPipeline() const { return gfxPlugin_; }
    void setGraphicsPipeline(YSmartPtr<RDPGFXPlugin> plugin);
    const YSmartPtr<RDPGFXClientContext>& graphicsContext() const { return gfxContext_; }
    // The pipeline draws its surfaces through that context from now on.
    void attachGraphicsContext(YSmartPtr<RDPGFXClientContext> context);

private:
    YSmartPtr<rdpInstance> instance_;
    YSmartPtr<RDPChanMan> chanMan_;
    YSmartPtr<RDPDispPlugin> dispPlugin_;
    YSmartPtr<RDPGFXPlugin> gfxPlugin_;
    YSmartPtr<RDPGFXClientContext> gfxContext_;
    rdpCacheSet* cacheSet_ = nullptr;
};
