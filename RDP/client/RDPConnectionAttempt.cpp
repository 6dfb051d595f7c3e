/*
 * Holds one connect attempt together from begin to end. A successful begin supplies the instance
 * and context that settings and createCaches read, the setters then add the plugins, and end takes
 * everything down and nulls the members, so begin can run again on the same object.
 */
#include "RDP/client/RDPConnectionAttempt.h"

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/RdpGdi.h"

RDPConnectionAttempt::~RDPConnectionAttempt() = default;

bool RDPConnectionAttempt::begin(MRDPOps* ops, uint64_t contextBytes)
{
    // The context call receives only the instance, so ops and contextBytes must already be set on
    // it.
    instance_ = YMake<rdpInstance>();
    instance_->ops = ops;
    instance_->contextBytes = contextBytes;
    if (!rdp_context_new(instance_.get())) {
        instance_ = nullptr;
        return false;
    }
    chanMan_ = YMake<RDPChanMan>();
    return true;
}

void RDPConnectionAttempt::end(rdpGdi* gdi)
{
    // The pipeline draws into the attempt's GDI: it lets go of it before the stack's context goes.
    if (gfxPlugin_) gfxPlugin_->setClientContext(nullptr);
    gfxPlugin_ = nullptr;
    gfxContext_ = nullptr;
    // The GDI outlives the context (the framebuffer shows its pixels): its handlers go first.
    if (gdi) gdi->detach();
    // The context's borrowed pointers are cleared while their targets still exist, before the
    // caches are destroyed.
    if (instance_ && instance_->context) {
        rdpInstanceContext* context = instance_->context;
        context->gdi = nullptr;
        context->cache = nullptr;
        if (context->graphics) context->graphics->pointerCallbacks = nullptr;
    }
    rdpCacheSet::destroy(cacheSet_);
    cacheSet_ = nullptr;
    if (instance_) rdp_context_free(instance_.get());
    instance_ = nullptr;
    chanMan_ = nullptr;
    dispPlugin_ = nullptr;
}

rdpClientSettings* RDPConnectionAttempt::settings() const
{
    return instance_ && instance_->context ? instance_->context->settings : nullptr;
}

void RDPConnectionAttempt::createCaches()
{
    // Needs a successful begin first: unlike settings, this does not check for a null instance or
    // context.
    rdpInstanceContext* context = instance_->context;
    cacheSet_ = rdpCacheSet::create(context);
    context->cache = cacheSet_;
}

void RDPConnectionAttempt::setDisplayControl(YSmartPtr<RDPDispPlugin> plugin)
{
    dispPlugin_ = std::move(plugin);
}

void RDPConnectionAttempt::setGraphicsPipeline(YSmartPtr<RDPGFXPlugin> plugin)
{
    gfxPlugin_ = std::move(plugin);
}

void RDPConnectionAttempt::attachGraphicsContext(YSmartPtr<RDPGFXClientContext> context)
{
    // Call setGraphicsPipeline with a plugin first. The plugin gets a raw pointer while
    // gfxContext_ holds the smart one, hence the order in end.
    gfxContext_ = std::move(context);
    gfxPlugin_->setClientContext(gfxContext_.get());
}
