/*
 * Connects the "rdpdr" static channel to an RDPDRChannel and fills it with the local devices to
 * share. onConnected builds the channel, adds the drive and printers, publishes it in channel_ and
 * only then starts it. From there onDataReceived passes each stream on, until onTerminated takes
 * the channel away. channel_ is the state shared between callers, so it is read and written under
 * channelMutex_, while longer work runs on a local reference outside the lock.
 */
#include "RDP/channels/rdpdrPlugin.h"

#include "RDP/channels/RDPDRChannel.h"
#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDevicePrinter.h"
#include "RDP/channels/RDPPrinter.h"
#include "RDP/channels/RDPPrinterDriver.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

namespace {

constexpr const char* kRDPDRPluginTag = "rdpdrPlugin";

// Despite the name, no characters are duplicated: the result points at the caller's own string,
// and null stays null. The cast is there because the smart pointer holds a non-const type.
YSmartPtr<YString> rdpdrPluginCopy(const YString* text)
{
    return text ? YSmartPtr<YString>(const_cast<YString*>(text)) : nullptr;
}

} // namespace

const YClassName rdpdrPlugin::kClassName = "rdpdrPlugin";

rdpdrPlugin::rdpdrPlugin(const YString* clientName, const YString* driveName, const YString* drivePath,
                         bool redirectPrinters)
    : clientName_(rdpdrPluginCopy(clientName)), driveName_(rdpdrPluginCopy(driveName)),
      drivePath_(rdpdrPluginCopy(drivePath)), redirectPrinters_(redirectPrinters)
{
}

rdpdrPlugin::~rdpdrPlugin() = default;

void* rdpdrPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPSVCPlugin::cast(name);
}

YSmartPtr<YString> rdpdrPlugin::channelName() const
{
    return YStr("rdpdr");
}

// Null before onConnected has published the channel and again after onTerminated. The returned
// reference keeps the channel alive for the caller even if the plugin drops its own meanwhile.
YSmartPtr<RDPDRChannel> rdpdrPlugin::channel() const
{
    std::lock_guard<YMutexInline> lock(channelMutex_);
    return channel_;
}

void rdpdrPlugin::onConnected()
{
    YSmartPtr<RDPDRChannel> channel = YMake<RDPDRChannel>(this, clientName_.get());
    // An empty path means no drive, just as a null one does; the drive name is not looked at.
    if (drivePath_ && drivePath_->length() > 0) addDrive(channel.get());
    if (redirectPrinters_) addPrinters(channel.get());
    {
        std::lock_guard<YMutexInline> lock(channelMutex_);
        channel_ = channel;
    }
    // Starting comes last, so that the devices are already registered and channel() already finds
    // the channel when the first message arrives.
    channel->connecting();
}

void rdpdrPlugin::addDrive(RDPDRChannel* channel)
{
    YLog(kRDPDRPluginTag, this, kYLogLevelDebug, "enabling disk '%s' path '%s'", YUTF8OrEmpty(driveName_.get()),
         YUTF8OrEmpty(drivePath_.get()));
    YSmartPtr<RDPDeviceDisk> disk = YMake<RDPDeviceDisk>();
    disk->setNameAndPath(driveName_.get(), drivePath_.get());
    channel->deviceManager()->addDevice(disk);
}

void rdpdrPlugin::addPrinters(RDPDRChannel* channel)
{
    YSmartPtr<RDPPrinterDriver> driver =
        YCast<RDPPrinterDriver>(YClassFactory::sharedFactory()->createInstance(true, RDPPrinterDriver::kClassName));
    // Without a driver the session still goes on, only without printers.
    if (!driver) {
        YLog(kRDPDRPluginTag, this, kYLogLevelWarn, "no printer driver");
        return;
    }
    for (const YSmartPtr<RDPPrinter>& printer : driver->printers()) {
        YSmartPtr<RDPDevicePrinter> device = YMake<RDPDevicePrinter>();
        device->setPrinter(printer.get());
        channel->deviceManager()->addDevice(device);
    }
}

void rdpdrPlugin::onDataReceived(wStream* stream)
{
    if (YSmartPtr<RDPDRChannel> channel = this->channel()) channel->receivePDU(YSmartPtr<wStream>(stream));
}

void rdpdrPlugin::onTerminated()
{
    // The reference is moved out under the lock but released after it, so channel() callers are
    // not blocked while the channel shuts down.
    YSmartPtr<RDPDRChannel> channel;
    {
        std::lock_guard<YMutexInline> lock(channelMutex_);
        channel = channel_;
        channel_ = nullptr;
    }
    // The channel's end stops every device and joins its thread.
    channel = nullptr;
}
