// Fuzzes the "rdpdr" PDU and I/O request readers: the input is a run of server PDUs, each a
// 2-byte little-endian length followed by that many bytes, fed to a channel with a drive (id 1,
// over a temporary folder made once) and a printer (id 2) whose jobs stay in memory. Requests are
// answered at once on the calling thread; the answers go nowhere (no plugin carries them).

#include "RDP/channels/RDPDRChannel.h"
#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDevicePrinter.h"
#include "RDP/channels/RDPIRP.h"
#include "RDP/channels/RDPPrintJob.h"
#include "RDP/channels/RDPPrinter.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class RDPDRChannelFuzzDisk : public RDPDeviceDisk {
public:
    void queueIRP(YSmartPtr<RDPIRP> irp) override { handleIRP(irp.get()); }
};

class RDPDRChannelFuzzJob : public RDPPrintJob {
public:
    RDPDRChannelFuzzJob(uint32_t identifier, RDPPrinter* printer) : RDPPrintJob(identifier, printer) {}
    bool write(const uint8_t* bytes, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i) sum += bytes[i];
        return true;
    }
    void close() override {}
    uint64_t sum = 0;
};

class RDPDRChannelFuzzPrinter : public RDPPrinter {
public:
    RDPDRChannelFuzzPrinter() : RDPPrinter(1, YStr("fuzz").get(), true) {}
    YSmartPtr<RDPPrintJob> createJob(uint32_t jobId) override
    {
        currentJob_ = YMake<RDPDRChannelFuzzJob>(jobId, this);
        return currentJob_;
    }
};

class RDPDRChannelFuzzDevicePrinter : public RDPDevicePrinter {
public:
    void queueIRP(YSmartPtr<RDPIRP> irp) override { handleIRP(irp.get()); }
};

const std::string& rdpdrChannelFuzzFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/halvane-rdpdr-fuzz.XXXXXX";
        std::string made = mkdtemp(pattern) ? pattern : "/nonexistent";
        if (FILE* file = std::fopen((made + "/a").c_str(), "w")) {
            std::fputs("fuzz", file);
            std::fclose(file);
        }
        mkdir((made + "/d").c_str(), 0700);
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<RDPDRChannel> channel = YMake<RDPDRChannel>(nullptr, YStr("fuzz").get());
    YSmartPtr<RDPDRChannelFuzzDisk> disk = YMake<RDPDRChannelFuzzDisk>();
    disk->setNameAndPath(YStr("Files").get(), YStr(rdpdrChannelFuzzFolder().c_str()).get());
    channel->deviceManager()->addDevice(disk);
    YSmartPtr<RDPDRChannelFuzzDevicePrinter> printer = YMake<RDPDRChannelFuzzDevicePrinter>();
    printer->setPrinter(YMake<RDPDRChannelFuzzPrinter>().get());
    channel->deviceManager()->addDevice(printer);
    channel->connecting();
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) length = size - at;
        YSmartPtr<wStream> pdu = YMake<wStream>();
        if (!pdu->initWithCapacity(length)) break;
        ws_put_bytes(pdu.get(), data + at, length);
        ws_set_length(pdu.get(), length);
        ws_to_start(pdu.get());
        channel->receivePDU(pdu);
        at += length;
    }
    return 0;
}
