#pragma once
// The static channel plugin of "rdpdr": once its thread runs it makes the device redirection
// channel with the devices it was given (one shared folder as a drive, the local printers),
// starts them, and hands the channel every whole message.

#include "RDP/channels/RDPSVCPlugin.h"

#include "RizuDuvadudova/YString.h"

class RDPDRChannel;

class rdpdrPlugin : public RDPSVCPlugin {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kChannelOptions = 0xC0800000;

    rdpdrPlugin(const YString* clientName, const YString* driveName, const YString* drivePath, bool redirectPrinters);
    ~rdpdrPlugin() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> channelName() const override;
    uint32_t channelOptions() const override { return kChannelOptions; }
    void onConnected() override;
    void onDataReceived(wStream* stream) override;
    void onTerminated() override;

    YSmartPtr<RDPDRChannel> channel() const;
    YSmartPtr<YString> clientName() const { return clientName_; }
    YSmartPtr<YString> driveName() const { return driveName_; }
    YSmartPtr<YString> drivePath() const { return drivePath_; }
    bool redirectsPrinters() const { return redirectPrinters_; }

private:
    void addDrive(RDPDRChannel* channel);
    void addPrinters(RDPDRChannel* channel);

    YSmartPtr<YString> clientName_;
    YSmartPtr<YString> driveName_;
    YSmartPtr<YString> drivePath_;
    bool redirectPrinters_;
    mutable YMutexInline channelMutex_;
    YSmartPtr<RDPDRChannel> channel_;
};
