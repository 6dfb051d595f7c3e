/*
 * Creates the listener on Initialize, hands it to the channel manager under the plugin's channel
 * name and drops it on Terminated. The plugin also holds the capture device and the encoder in
 * use; their setters only swap the reference, so stopping capture beforehand is the caller's part.
 */
#include "RDP/channels/RDPAudinPlugin.h"

#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPAudinListenerCallback.h"

#include "ZoduDideruz/Media/YAudioEncoder.h"
#include "ZoduDideruz/Media/YAudioIn.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kRDPAudinPluginTag = "Audin";

} // namespace

const YClassName RDPAudinPlugin::kClassName = "RDPAudinPlugin";

void RDPAudinPlugin::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVWTSPlugin::kClassName,
                                                           &RDPAudinPlugin::create, 10);
}

YObject* RDPAudinPlugin::create()
{
    return new RDPAudinPlugin();
}

RDPAudinPlugin::RDPAudinPlugin(const YClassFactory* factory) : factory_(factory) {}

RDPAudinPlugin::~RDPAudinPlugin() = default;

void* RDPAudinPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSPlugin::kClassName) return const_cast<HVWTSPlugin*>(static_cast<const HVWTSPlugin*>(this));
    return YObject::cast(name);
}

YSmartPtr<YString> RDPAudinPlugin::GetName()
{
    return YStr("audin");
}

uint32_t RDPAudinPlugin::Initialize(HVWTSVirtualChannelManager* manager)
{
    YLog(kRDPAudinPluginTag, this, kYLogLevelDebug, "Initialize");
    // Stored in the member first, since CreateListener is given a plain pointer only.
    listener_ = YMake<RDPAudinListenerCallback>(this, manager);
    return manager->CreateListener(kChannelName, 0, listener_.get(), nullptr);
}

uint32_t RDPAudinPlugin::Terminated()
{
    YLog(kRDPAudinPluginTag, this, kYLogLevelDebug, "Terminated");
    // From here until another Initialize, listener() answers null.
    listener_ = nullptr;
    return 0;
}

const YClassFactory* RDPAudinPlugin::factory() const
{
    // Looked up at each call; a plugin made by create() has no factory of its own and ends up here
    // with the shared one.
    return factory_ ? factory_ : YClassFactory::sharedFactory().get();
}

void RDPAudinPlugin::setDevice(YAudioIn* device)
{
    device_ = device;
}

void RDPAudinPlugin::setEncoder(YAudioEncoder* encoder)
{
    encoder_ = encoder;
}
